// Inside the database module only: keeps db.sqlite whole on its own, so that a copy of the file
// alone holds what was stored. Once the pool has been quiet for a few seconds after writes, a
// passive checkpoint copies the write-ahead log into the file; before the process ends a
// truncating one can be asked for. Runs on a thread of its own with a connection of its own,
// opened at the first checkpoint, so that it neither waits for the pool's connections nor
// makes a command wait for it. Checkpoints of a file found moved are not run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "database/file_guard.h"

namespace ornifen::database {

class Checkpoints {
 public:
  Checkpoints(std::shared_ptr<FileGuard> guard, std::chrono::milliseconds quiet);
  Checkpoints(const Checkpoints&) = delete;
  Checkpoints& operator=(const Checkpoints&) = delete;
  // Stops the thread after the checkpoint it runs, if any.
  ~Checkpoints();

  // Runs a truncating checkpoint and waits for it, at most `limit`. Any thread.
  void truncate_now(std::chrono::milliseconds limit);

 private:
  void run();

  std::shared_ptr<FileGuard> guard_;
  const std::chrono::milliseconds quiet_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> truncate_asked_{false};
  std::mutex mutex_;
  std::condition_variable truncated_;
  std::uint64_t truncations_ = 0;  // under mutex_
  std::thread thread_;
};

}  // namespace ornifen::database
