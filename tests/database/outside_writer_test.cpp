// The pool while another process holds the write lock of the file (a backup or sync program,
// the sqlite3 shell, a second copy of the program): every call is answered exactly once, and
// reads go on, since in WAL mode readers never wait for a writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "direct_database.h"
#include "test_database.h"

namespace ornifen::database {
namespace {

using Clock = std::chrono::steady_clock;
using testing::connect_pool;
using testing::run_sync;
using testing::TestFolder;

constexpr std::string_view kLocked = "error returned from database: (code: 5) database is locked";

// Statements in flight on a pool; each answer is counted as it arrives. The counts are shared
// with the calls, so that a call that is never answered outlives a failed test.
class CallsInFlight {
 public:
  CallsInFlight(DatabasePool pool, std::vector<Statement> statements)
      : state_(std::make_shared<State>(statements.size())) {
    for (std::size_t i = 0; i < statements.size(); ++i) {
      asio::co_spawn(
          testing::test_runtime(),
          [state = state_, pool, i,
           statement = std::move(statements[i])]() -> asio::awaitable<void> {
            auto result = co_await pool.execute(statement);
            state->record(i, result ? std::string("ok") : result.error().text);
          },
          asio::detached);
    }
  }

  // Whether every call was answered before `deadline`.
  bool wait_until_answered(Clock::time_point deadline) {
    std::unique_lock lock(state_->mutex);
    return state_->answered.wait_until(lock, deadline, [&] { return state_->remaining == 0; });
  }
  // How many calls got each answer, and how many were never answered.
  std::map<std::string, int> tally() {
    std::lock_guard lock(state_->mutex);
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < state_->answers.size(); ++i) {
      ++seen[state_->counts[i] == 0 ? "never answered" : state_->answers[i]];
    }
    return seen;
  }
  int most_answers_of_one_call() {
    std::lock_guard lock(state_->mutex);
    return *std::max_element(state_->counts.begin(), state_->counts.end());
  }

 private:
  struct State {
    explicit State(std::size_t calls) : answers(calls), counts(calls, 0), remaining(calls) {}
    void record(std::size_t call, std::string answer) {
      std::lock_guard lock(mutex);
      if (counts[call]++ == 0) --remaining;
      answers[call] = std::move(answer);
      answered.notify_all();
    }
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::string> answers;
    std::vector<int> counts;
    std::size_t remaining;
  };
  std::shared_ptr<State> state_;
};

std::vector<Statement> inserts_and_one_select(int inserts) {
  std::vector<Statement> statements;
  for (int i = 0; i < inserts; ++i) {
    statements.emplace_back("INSERT INTO t VALUES (?1)", std::vector<SqlValue>{sql_integer(i)});
  }
  statements.emplace_back("SELECT count(*) FROM t");
  return statements;
}

std::vector<Statement> selects(int count) {
  return std::vector<Statement>(static_cast<std::size_t>(count), Statement("SELECT * FROM t"));
}

// How many of `wanted` connections the pool lends at the same time; a connection that the
// pool lost leaves an acquirer to its time-out.
int lent_at_once(DatabasePool pool, int wanted) {
  return run_sync([](DatabasePool pool, int wanted) -> asio::awaitable<int> {
    std::vector<PooledConnection> held;
    for (int i = 0; i < wanted; ++i) {
      auto lease = co_await pool.acquire();
      if (!lease) break;
      held.push_back(std::move(lease).value());
    }
    co_return static_cast<int>(held.size());
  }(pool, wanted));
}

TEST(OutsideWriter, EveryCallIsAnsweredAndReadsGoOnWhileAnotherProcessHoldsTheWriteLock) {
  TestFolder folder;
  const auto file = folder.path() / "db.sqlite";
  // Two pools, as if two processes, each with one connection open when the lock is taken, so
  // that the calls make them open nine more while the file is locked.
  auto writing = connect_pool(file);
  testing::sql(writing, "CREATE TABLE t (x INTEGER)");
  testing::sql(writing, "INSERT INTO t VALUES (-1)");
  auto reading = connect_pool(file);

  testing::DirectDatabase outside(file);
  outside.exec("BEGIN IMMEDIATE");
  // Longer than the busy time-out, so that the writes that reach a connection meanwhile fail.
  const auto hold_until = Clock::now() + std::chrono::seconds(6);
  CallsInFlight writes(writing, inserts_and_one_select(20));
  CallsInFlight reads(reading, selects(21));

  EXPECT_TRUE(reads.wait_until_answered(hold_until)) << "reads waited for the writer";
  EXPECT_EQ(reads.tally(), (std::map<std::string, int>{{"ok", 21}}));
  std::this_thread::sleep_until(hold_until);
  outside.exec("COMMIT");

  EXPECT_TRUE(writes.wait_until_answered(Clock::now() + std::chrono::seconds(20)));
  EXPECT_EQ(writes.most_answers_of_one_call(), 1);
  auto answers = writes.tally();
  EXPECT_EQ(answers["ok"] + answers[std::string(kLocked)], 21) << ::testing::PrintToString(answers);
  EXPECT_GE(answers["ok"], 1) << "the count was read while the writer wrote";

  // Both pools kept every connection and serve a new round at once.
  EXPECT_EQ(lent_at_once(writing, 10), 10);
  EXPECT_EQ(lent_at_once(reading, 10), 10);
  CallsInFlight again(writing, inserts_and_one_select(20));
  EXPECT_TRUE(again.wait_until_answered(Clock::now() + std::chrono::seconds(20)));
  EXPECT_EQ(again.tally(), (std::map<std::string, int>{{"ok", 21}}));
  EXPECT_EQ(outside.value("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace ornifen::database
