/*
 * A background thread waits on the guard for quiet after commits or for a truncation request, then
 * checkpoints through its own session; truncate_now waits until the thread's count of truncations
 * moves.
 */
#include "database/checkpoints.h"

#include "database/connection.h"

namespace ornifen::database {

Checkpoints::Checkpoints(std::shared_ptr<FileGuard> guard, std::chrono::milliseconds quiet)
    : guard_(std::move(guard)), quiet_(quiet), thread_([this] { run(); }) {}

Checkpoints::~Checkpoints() {
  stopping_ = true;
  // Without this wake the thread could sleep in the guard's wait and join would block.
  guard_->wake_waiter();
  thread_.join();
}

void Checkpoints::truncate_now(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Read under the lock, so only a truncation finished after this request ends the wait.
  const std::uint64_t before = truncations_;
  truncate_asked_ = true;
  guard_->wake_waiter();
  truncated_.wait_for(lock, limit, [&] { return truncations_ != before; });
}

void Checkpoints::run() {
  Session session(nullptr, guard_);
  const auto checkpoint = [&](Session::Checkpoint kind) {
    // A failed open leaves the session closed, so the next checkpoint tries again.
    if (!session.is_open() && !session.open(guard_->path())) return;
    (void)session.checkpoint(kind);
  };
  for (;;) {
    const bool quiet = guard_->wait_for_quiet_after_commits(
        quiet_, [&] { return stopping_.load() || truncate_asked_.load(); });
    if (stopping_) return;
    if (truncate_asked_.exchange(false)) {
      checkpoint(Session::Checkpoint::truncate);
      std::lock_guard lock(mutex_);
      ++truncations_;
      truncated_.notify_all();
    } else if (quiet) {
      checkpoint(Session::Checkpoint::passive);
    }
  }
}

}  // namespace ornifen::database
