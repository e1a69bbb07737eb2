// The pool's states. Everything below moves under the pool's mutex; outcomes are delivered
// after unlocking, posted to the acquirer's own executor, so no caller code runs under it.
//
// A waiter (one acquire). Whoever moves it to settled delivers its one outcome.
//
//   acquire ─┬─ an idle live connection, nobody queued ───────────────────────► settled
//            ├─ fewer than the maximum exist ───► opening
//            └─ otherwise ──────────────────────► queued
//   queued  ── release() of a live connection, first in the queue ─────────────► settled
//   queued  ── release() of a dead one, or a failed open, first in the queue ──► opening
//   opening ── on_opened(): the new connection, or the open's failure ─────────► settled
//   queued, opening ── time_out(): the time-out error ──────────────────────────► settled
//
// Only the thread that moved a waiter to opening calls open_for() for it. A connection opened
// for a waiter that timed out meanwhile goes through release() like one given back.
//
// A connection (its worker). `size_` counts the opening, idle and lent ones; never more than
// the maximum.
//
//   opening ── opened ──► lent to its waiter, or through release() (waiter timed out)
//   opening ── failed ──► gone (the count drops; the next queued waiter opens another)
//   idle    ── acquire() ──► lent, or gone when its worker has ended (test before acquire)
//   lent    ── release() ──► lent to the first waiter, or idle; gone when its worker ended
//
// Lent means owned by a PooledConnection's lease or by a job running on the worker; either
// hands it back through release() exactly once.
#include "database/pool.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <deque>
#include <functional>
#include <mutex>

#include "database/checkpoints.h"
#include "database/connection.h"
#include "database/file_guard.h"

namespace ornifen::database {
namespace {

constexpr std::string_view kTimedOut = "pool timed out while waiting for an open connection";
// A little more than the busy time-out, within which the checkpoint waits for writers.
constexpr std::chrono::milliseconds kExitCheckpointLimit{6000};

// Turns an Asio completion handler into a callable that may be called once from any thread:
// it posts the completion to the handler's own executor, so the awaiting coroutine always
// resumes on its run time. The executor counts as busy until then.
template <class T, class Handler>
std::function<void(T)> deliver_to(Handler handler) {
  auto work = asio::prefer(asio::get_associated_executor(handler),
                           asio::execution::outstanding_work.tracked);
  auto slot = std::make_shared<Handler>(std::move(handler));
  return [slot = std::move(slot), work = std::move(work)](T value) mutable {
    auto executor = std::move(work);
    asio::post(executor, [slot = std::move(slot), value = std::move(value)]() mutable {
      (std::move(*slot))(std::move(value));
    });
  };
}

}  // namespace

using WorkerPtr = std::unique_ptr<ConnectionWorker>;

class PoolState : public std::enable_shared_from_this<PoolState> {
 public:
  using Delivery = std::function<void(Result<WorkerPtr>)>;

  explicit PoolState(PoolOptions options)
      : options_(std::move(options)), guard_(std::make_shared<FileGuard>(options_.path)) {}

  // The first connection is open: the file is the one the pool keeps to from now on, and the
  // checkpoints begin.
  void settle() {
    guard_->settle();
    checkpoints_ = std::make_unique<Checkpoints>(guard_, options_.quiet_before_checkpoint);
  }

  void truncate_log(std::chrono::milliseconds limit) {
    if (checkpoints_) checkpoints_->truncate_now(limit);
  }

  // Hands a connection to `deliver`: an idle one when nobody waits, else a new one while
  // fewer than the maximum exist, else the next one given back, in order of arrival. After
  // the acquire time-out `deliver` gets the time-out error instead.
  void acquire(const asio::any_io_executor& executor, Delivery deliver) {
    // A file lost to the program takes no more calls.
    if (guard_->moved()) {
      deliver(moved_file_error());
      return;
    }
    auto waiter = std::make_shared<Waiter>();
    waiter->deliver = std::move(deliver);
    WorkerPtr ready;
    std::vector<WorkerPtr> dead;
    bool open_new = false;
    {
      std::lock_guard lock(mutex_);
      if (waiters_.empty()) {
        // Test before acquire: an idle connection whose worker has ended is dropped.
        while (!idle_.empty() && !ready) {
          WorkerPtr candidate = std::move(idle_.front());
          idle_.pop_front();
          if (candidate->alive()) {
            ready = std::move(candidate);
          } else {
            --size_;
            dead.push_back(std::move(candidate));
          }
        }
        if (!ready && size_ < options_.max_connections) {
          ++size_;
          open_new = true;
          waiter->state = WaiterState::opening;
        }
      }
      if (ready) {
        waiter->state = WaiterState::settled;
      } else {
        waiter->timer = std::make_shared<asio::steady_timer>(executor, options_.acquire_timeout);
        waiter->timer->async_wait([weak = weak_from_this(), waiter](const asio::error_code& error) {
          if (error) return;
          if (auto self = weak.lock()) self->time_out(waiter);
        });
        if (!open_new) waiters_.push_back(waiter);
      }
    }
    dead.clear();
    if (ready) {
      waiter->deliver(std::move(ready));
    } else if (open_new) {
      open_for(waiter);
    }
  }

  // Takes a connection back: the first waiter gets it, or it becomes idle. A connection whose
  // worker has ended leaves the pool, and a new one is opened for the first waiter instead.
  void release(WorkerPtr worker) {
    std::shared_ptr<Waiter> next;
    bool open_for_next = false;
    {
      std::lock_guard lock(mutex_);
      if (!worker->alive()) {
        --size_;
        if (!waiters_.empty()) {
          next = pop_waiter(WaiterState::opening);
          ++size_;
          open_for_next = true;
        }
      } else if (!waiters_.empty()) {
        next = pop_waiter(WaiterState::settled);
      } else {
        idle_.push_back(std::move(worker));
      }
    }
    if (open_for_next) {
      worker.reset();
      open_for(next);
    } else if (next) {
      settle(next, std::move(worker));
    }
  }

  std::size_t open_connections() {
    std::lock_guard lock(mutex_);
    return size_;
  }

  static PooledConnection lease(std::shared_ptr<PoolState> state, WorkerPtr worker) {
    return PooledConnection(
        std::make_unique<PooledConnection::Lease>(std::move(state), std::move(worker)));
  }

 private:
  // See the diagram at the top of this file.
  enum class WaiterState { queued, opening, settled };

  struct Waiter {
    Delivery deliver;
    std::shared_ptr<asio::steady_timer> timer;
    WaiterState state = WaiterState::queued;  // guarded by the pool's mutex
  };

  // Removes the first waiter from the queue and moves it to `state` (the lock is held).
  std::shared_ptr<Waiter> pop_waiter(WaiterState state) {
    auto waiter = std::move(waiters_.front());
    waiters_.pop_front();
    waiter->state = state;
    return waiter;
  }

  // Delivers to a waiter that the caller has just moved to settled.
  void settle(const std::shared_ptr<Waiter>& waiter, Result<WorkerPtr> outcome) {
    // The timer ends on its own executor, which also runs the aborted wait.
    if (auto timer = std::move(waiter->timer)) {
      asio::post(timer->get_executor(), [timer] { timer->cancel(); });
    }
    waiter->deliver(std::move(outcome));
  }

  void time_out(const std::shared_ptr<Waiter>& waiter) {
    {
      std::lock_guard lock(mutex_);
      if (waiter->state == WaiterState::settled) return;
      // A connection still being opened for it goes to the pool when it is ready.
      if (waiter->state == WaiterState::queued) std::erase(waiters_, waiter);
      waiter->state = WaiterState::settled;
      waiter->timer.reset();  // this runs as the timer's own completion, on its executor
    }
    waiter->deliver(Error{std::string(kTimedOut)});
  }

  // Opens a new connection for `waiter` (opening); its place among the maximum is counted.
  void open_for(const std::shared_ptr<Waiter>& waiter) {
    ConnectionWorker::open(options_.path, guard_,
                           [self = shared_from_this(), waiter](Result<WorkerPtr> opened) {
                             self->on_opened(waiter, std::move(opened));
                           });
  }

  void on_opened(const std::shared_ptr<Waiter>& waiter, Result<WorkerPtr> opened) {
    bool claimed = false;
    std::shared_ptr<Waiter> next;
    {
      std::lock_guard lock(mutex_);
      claimed = waiter->state == WaiterState::opening;
      waiter->state = WaiterState::settled;
      if (!opened) {
        --size_;
        if (!waiters_.empty()) {
          next = pop_waiter(WaiterState::opening);
          ++size_;
        }
      }
    }
    if (opened) {
      // A waiter that timed out meanwhile leaves the new connection to the others.
      if (claimed) {
        settle(waiter, std::move(opened));
      } else {
        release(std::move(opened).value());
      }
      return;
    }
    if (claimed) settle(waiter, std::move(opened).error());
    if (next) open_for(next);
  }

  const PoolOptions options_;
  const std::shared_ptr<FileGuard> guard_;
  std::unique_ptr<Checkpoints> checkpoints_;  // from settle() on
  std::mutex mutex_;
  std::deque<WorkerPtr> idle_;
  std::deque<std::shared_ptr<Waiter>> waiters_;  // queued, in order of arrival
  std::size_t size_ = 0;                         // connections open or being opened
};

struct PooledConnection::Lease {
  Lease(std::shared_ptr<PoolState> pool, WorkerPtr worker)
      : pool(std::move(pool)), worker(std::move(worker)) {}
  ~Lease() {
    if (worker) pool->release(std::move(worker));
  }
  std::shared_ptr<PoolState> pool;
  WorkerPtr worker;
};

asio::awaitable<Result<DatabasePool>> DatabasePool::connect(PoolOptions options) {
  auto state = std::make_shared<PoolState>(std::move(options));
  DatabasePool pool(state);
  {
    // The first connection opens within the acquire time-out and stays in the pool.
    auto first = co_await pool.acquire();
    if (!first) co_return std::move(first).error();
  }
  state->settle();
  co_return pool;
}

// Acquires a connection, runs `job` on its worker and gives the connection back before the
// caller resumes with the job's result. Not a coroutine: the job moves into the operation
// before the caller suspends.
template <class T, class Job>
asio::awaitable<T> run_on_pooled_worker(std::shared_ptr<PoolState> state, Job job) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
      [](auto handler, std::shared_ptr<PoolState> state, Job job) {
        auto executor = asio::get_associated_executor(handler);
        auto deliver = deliver_to<T>(std::move(handler));
        state->acquire(executor, [state, deliver,
                                  job = std::move(job)](Result<WorkerPtr> acquired) mutable {
          if (!acquired) {
            deliver(std::move(acquired).error());
            return;
          }
          auto owned = std::make_shared<WorkerPtr>(std::move(acquired).value());
          ConnectionWorker* worker = owned->get();
          worker->submit([state, deliver, owned, job = std::move(job)](Session& session) mutable {
            T result = job(session);
            state->release(std::move(*owned));
            deliver(std::move(result));
          });
        });
      },
      asio::use_awaitable, std::move(state), std::move(job));
}

asio::awaitable<Result<QueryResult>> DatabasePool::execute(Statement statement) const {
  return run_on_pooled_worker<Result<QueryResult>>(
      state_,
      [statement = std::move(statement)](Session& session) { return session.execute(statement); });
}

asio::awaitable<Result<void>> DatabasePool::run_batch(UnitOfWork work) const {
  return run_on_pooled_worker<Result<void>>(
      state_, [work = std::move(work)](Session& session) { return session.run_batch(work); });
}

asio::awaitable<Result<void>> DatabasePool::run_transaction(UnitOfWork work) const {
  return run_on_pooled_worker<Result<void>>(
      state_, [work = std::move(work)](Session& session) { return session.run_transaction(work); });
}

asio::awaitable<Result<PooledConnection>> DatabasePool::acquire() const {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(Result<PooledConnection>)>(
      [](auto handler, std::shared_ptr<PoolState> state) {
        auto executor = asio::get_associated_executor(handler);
        auto deliver = deliver_to<Result<PooledConnection>>(std::move(handler));
        state->acquire(executor, [state, deliver](Result<WorkerPtr> acquired) {
          if (!acquired) {
            deliver(std::move(acquired).error());
            return;
          }
          deliver(PoolState::lease(state, std::move(acquired).value()));
        });
      },
      asio::use_awaitable, state_);
}

std::size_t DatabasePool::open_connections() const { return state_->open_connections(); }

void DatabasePool::checkpoint_before_exit() const { state_->truncate_log(kExitCheckpointLimit); }

PooledConnection::PooledConnection(std::unique_ptr<Lease> lease) : lease_(std::move(lease)) {}
PooledConnection::PooledConnection(PooledConnection&&) noexcept = default;
PooledConnection& PooledConnection::operator=(PooledConnection&&) noexcept = default;
PooledConnection::~PooledConnection() = default;

// Runs `job` on the lent connection's worker and delivers its result to the caller's
// executor. A connection that was moved from has no worker; the job then fails at once.
template <class T, class Job>
asio::awaitable<T> run_on_worker(ConnectionWorker* worker, Job job) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
      [](auto handler, ConnectionWorker* worker, Job job) {
        auto deliver = deliver_to<T>(std::move(handler));
        if (worker == nullptr) {
          deliver(Error{"the connection was given back to the pool"});
          return;
        }
        worker->submit(
            [deliver, job = std::move(job)](Session& session) mutable { deliver(job(session)); });
      },
      asio::use_awaitable, worker, std::move(job));
}

// Neither is a coroutine: the arguments move into the operation before the caller suspends.
asio::awaitable<Result<QueryResult>> PooledConnection::execute(Statement statement) {
  return run_on_worker<Result<QueryResult>>(
      lease_ ? lease_->worker.get() : nullptr,
      [statement = std::move(statement)](Session& session) { return session.execute(statement); });
}

asio::awaitable<Result<void>> PooledConnection::execute_script(std::string sql) {
  return run_on_worker<Result<void>>(
      lease_ ? lease_->worker.get() : nullptr,
      [sql = std::move(sql)](Session& session) { return session.execute_script(sql); });
}

}  // namespace ornifen::database
