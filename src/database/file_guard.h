// Inside the database module only: the database file as the pool found it when its first
// connection was open, shared by the pool, its connections and its checkpoints (any thread).
// Backup and sync tools delete or replace files under a running program; a write is
// acknowledged only while the path still names that file and its write-ahead log is beside
// it. Once the file is found moved, every later call is refused, and one line on standard
// error tells the user to restart the program. A watch on the path, where the system has one,
// tells when a connection must look at the file again; without one, every commit looks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/result.h"
#include "platform/files.h"
#include "platform/path_watch.h"

namespace ornifen::database {

// What a refused call fails with once the file was found moved.
Error moved_file_error();

class FileGuard {
 public:
  explicit FileGuard(std::string path);
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;

  const std::string& path() const { return path_; }
  // The write-ahead log beside the file.
  const std::string& log_path() const { return log_path_; }

  // Takes the identity of the file now at the path: connections opened from now on must
  // find that same file there, and open it without creating one. Starts the watch on the path.
  void settle();
  bool settled() const { return settled_.load(std::memory_order_acquire); }
  // Whether the path still names the file taken at settle() (always so before it, and when
  // its identity could not be read then).
  bool path_names_the_file() const;
  bool log_is_there() const;

  // How many times the path may have changed since settle(), as far as the watch on it tells;
  // where nothing watches it, every call counts one more. A connection that looked at the file
  // itself when the count was what it is now may commit without looking again: whatever
  // another process finished doing to the path before this call, the count shows.
  std::uint64_t changes_so_far();

  // The file is lost to this program: refuses every later call and says so on standard
  // error, once.
  void mark_moved();
  bool moved() const { return moved_.load(std::memory_order_acquire); }

  // For the checkpoints: a commit was let through.
  void note_commit();
  // Waits until a commit was noted and then no other for `quiet`; false when `stop()` (called
  // under the guard's lock) turned true first. Wake it with wake_waiter() after changing what
  // `stop` reads.
  template <class Stop>
  bool wait_for_quiet_after_commits(std::chrono::milliseconds quiet, Stop stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stop() || commits_pending_.load(); });
    if (stop()) return false;
    commits_pending_ = false;  // commits from here on arm the next round
    for (;;) {
      const auto last = Clock::time_point(Clock::duration(last_commit_.load()));
      if (changed_.wait_until(lock, last + quiet, stop)) return false;
      if (Clock::time_point(Clock::duration(last_commit_.load())) == last) return true;
    }
  }
  void wake_waiter();

 private:
  const std::string path_;
  const std::string log_path_;
  const std::filesystem::path file_;
  const std::filesystem::path log_file_;
  std::optional<platform::FileIdentity> identity_;  // written once, before settled_
  std::atomic<bool> settled_{false};
  std::atomic<bool> moved_{false};
  std::mutex watch_mutex_;
  std::unique_ptr<platform::PathWatch> watch_;  // from settle() on; under watch_mutex_
  std::uint64_t changes_ = 0;                   // under watch_mutex_
  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::rep> last_commit_{0};
  std::atomic<bool> commits_pending_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace ornifen::database
