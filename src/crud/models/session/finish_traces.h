// The traces of a study run's finish, written on a thread of their own while the finish's
// statements run: a bag of every card of a large session makes a hundred megabytes of debug
// forms, which take about as long to write as the updates take to run. The lines are the
// finish's own, in its order: the session and its update's count, then each card whose update
// went through and its count. Used by finish_study_session only: made on the connection's
// worker once the session is updated, told of each card there, and waited for by the command.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "crud/models/session/study_session.h"

namespace ornifen::models {

class FinishTraces {
 public:
  // Starts writing; `session` must stay as it is until wait() returns.
  FinishTraces(const StudySession& session, std::uint64_t session_rows);
  FinishTraces(const FinishTraces&) = delete;
  FinishTraces& operator=(const FinishTraces&) = delete;
  ~FinishTraces();

  // The next card of the bag was updated, changing `rows` rows.
  void card_updated(std::uint64_t rows);
  // No more cards follow; waits until every line is written.
  void wait();

 private:
  void write_lines();

  // The cards updated so far, and kEnded once no more follow.
  static constexpr std::size_t kEnded = std::size_t{1} << (8 * sizeof(std::size_t) - 1);
  const StudySession& session_;
  std::uint64_t session_rows_;
  std::vector<std::uint64_t> card_rows_;
  std::atomic<std::size_t> progress_{0};
  std::thread writer_;
};

}  // namespace ornifen::models
