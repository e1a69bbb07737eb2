/*
 * Exercises `DatabasePool` against a temporary SQLite file: per-connection settings, a limit of
 * ten open connections, waiters queued in arrival order with a time-out, and resumption on the
 * caller's executor. It also covers value binding and reading, statements passed as temporaries,
 * the database's error text, transactions and batches, row visiting in place, and a file that is
 * not a database. Several tests use `plan_statement_fault` to make a named statement fail with a
 * chosen SQLite result code a given number of times. Each such test clears the plan again so later
 * statements on the same pool run normally. Coroutine tests are driven to completion with
 * `run_sync`, or on their own io_context or thread pool.
 */
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/use_future.hpp>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "database/statement_faults.h"
#include "test_database.h"

namespace ornifen::database {
namespace {

using testing::connect_pool;
using testing::run_sync;
using testing::TestFolder;

std::string text_of(const SqlValue& value) {
  if (auto* text = std::get_if<SqlText>(&value)) return text->bytes;
  if (auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  return "<other>";
}

// Runs on one leased connection, so each connection's own setting is read, not that of whichever
// connection the pool lends next. Returns "<failed>" on an error or an empty result.
asio::awaitable<std::string> pragma(PooledConnection& connection, std::string name) {
  Statement statement{"PRAGMA " + name, {}};
  auto result = co_await connection.execute(std::move(statement));
  if (!result || result->rows.empty()) co_return std::string("<failed>");
  co_return text_of(result->rows.front().values().front());
}

// The pool opens one connection on connect. Holding ten leases at once forces nine more to open,
// and each must report incremental auto_vacuum, WAL, foreign keys on and a 5000 ms busy time-out.
TEST(Pool, EveryConnectionGetsTheSettings) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  EXPECT_EQ(pool.open_connections(), 1u);

  // Every lease stays in the vector until the coroutine ends, so no connection is reused between
  // acquisitions.
  auto settings = run_sync([](DatabasePool pool) -> asio::awaitable<std::vector<std::string>> {
    std::vector<PooledConnection> leases;
    for (int i = 0; i < 10; ++i) {
      auto lease = co_await pool.acquire();
      if (!lease) co_return std::vector<std::string>{lease.error().text};
      leases.push_back(std::move(lease).value());
    }
    std::vector<std::string> seen;
    for (auto& lease : leases) {
      seen.push_back(co_await pragma(lease, "auto_vacuum") + " " +
                     co_await pragma(lease, "journal_mode") + " " +
                     co_await pragma(lease, "foreign_keys") + " " +
                     co_await pragma(lease, "busy_timeout"));
    }
    co_return seen;
  }(pool));

  EXPECT_EQ(settings, std::vector<std::string>(10, "2 wal 1 5000"));
  EXPECT_EQ(pool.open_connections(), 10u);
}

// All ten connections are held, then two waiters queue. Each connection given back must go to the
// oldest waiter, and a waiter that gets nothing within the time-out receives an error.
TEST(Pool, WaitersAreServedInArrivalOrderAndTimeOut) {
  TestFolder folder;
  // Long enough for ten connections to open on a loaded machine; the third waiter waits it out.
  auto pool = connect_pool(folder.path() / "db.sqlite", std::chrono::seconds(2));
  // Everything runs on this one single-threaded context, so `events` and `held` are touched
  // without locks.
  asio::io_context context;
  std::vector<PooledConnection> held;
  std::vector<std::string> events;

  auto waiter = [&](std::string name) -> asio::awaitable<void> {
    auto lease = co_await pool.acquire();
    events.push_back(name + (lease ? " served" : " " + lease.error().text));
    if (lease) held.push_back(std::move(lease).value());
  };
  auto scenario = [&]() -> asio::awaitable<void> {
    for (int i = 0; i < 10; ++i) {
      auto lease = co_await pool.acquire();
      if (!lease) {
        events.push_back("opening failed: " + lease.error().text);
        co_return;
      }
      held.push_back(std::move(lease).value());
    }
    asio::co_spawn(context, waiter("first"), asio::detached);
    asio::co_spawn(context, waiter("second"), asio::detached);
    asio::steady_timer pause(context, std::chrono::milliseconds(250));
    co_await pause.async_wait(asio::use_awaitable);
    events.push_back("give back one");
    // Destroying the oldest lease gives its connection back to the pool, which should hand it
    // straight to "first".
    held.erase(held.begin());
    pause.expires_after(std::chrono::milliseconds(250));
    co_await pause.async_wait(asio::use_awaitable);
    events.push_back("give back one");
    held.erase(held.begin());
    pause.expires_after(std::chrono::milliseconds(250));
    co_await pause.async_wait(asio::use_awaitable);
    // Awaited directly rather than spawned, so `context.run()` returns only after this waiter has
    // timed out, about two seconds later.
    co_await waiter("third");  // nothing is given back any more
  };
  asio::co_spawn(context, scenario(), asio::detached);
  context.run();

  EXPECT_EQ(events, (std::vector<std::string>{
                        "give back one", "first served", "give back one", "second served",
                        "third pool timed out while waiting for an open connection"}));
  // The waiters were served by returned connections, so no eleventh connection was opened.
  EXPECT_EQ(pool.open_connections(), 10u);
}

TEST(Pool, WorksFromAnotherRunTimeAndResumesThere) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");  // made on a run time of its own
  asio::thread_pool other(2);
  // Checks after each await on the pool that the coroutine is back on `other`'s threads, not left
  // on the pool's own run time.
  auto work = [](DatabasePool pool,
                 asio::thread_pool::executor_type executor) -> asio::awaitable<bool> {
    Statement create{"CREATE TABLE t (x INTEGER)", {}};
    auto created = co_await pool.execute(std::move(create));
    bool on_own = executor.running_in_this_thread();
    auto lease = co_await pool.acquire();
    on_own = on_own && executor.running_in_this_thread();
    Statement insert{"INSERT INTO t VALUES (1)", {}};
    auto inserted = co_await lease->execute(std::move(insert));
    on_own = on_own && executor.running_in_this_thread();
    co_return created.ok() && inserted.ok() && on_own;
  };
  // `future.get()` blocks this thread until the coroutine on `other` finishes.
  auto future = asio::co_spawn(other, work(pool, other.get_executor()), asio::use_future);
  EXPECT_TRUE(future.get());
  other.join();
}

// Sixty inserts from four worker threads contend for the pool. None may fail, and the pool must
// never open more than ten connections.
TEST(Pool, ManyConcurrentStatementsShareAtMostTenConnections) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  {
    Statement create{"CREATE TABLE t (x INTEGER)", {}};
    ASSERT_TRUE(run_sync(pool.execute(std::move(create))).ok());
  }
  asio::thread_pool workers(4);
  std::mutex mutex;
  std::vector<std::string> failures;
  // The loop index is captured by value, so each insert binds its own value.
  for (int i = 0; i < 60; ++i) {
    asio::co_spawn(
        workers,
        [&, i]() -> asio::awaitable<void> {
          Statement insert{"INSERT INTO t VALUES (?1)", {sql_integer(i)}};
          auto inserted = co_await pool.execute(std::move(insert));
          if (!inserted) {
            std::lock_guard lock(mutex);
            failures.push_back(inserted.error().text);
          }
        },
        asio::detached);
  }
  // `join` waits for all spawned coroutines, so `failures` is complete before it is read.
  workers.join();
  EXPECT_TRUE(failures.empty()) << failures.front();
  Statement count{"SELECT count(*) AS n, sum(x) AS total FROM t", {}};
  auto counted = run_sync(pool.execute(std::move(count)));
  ASSERT_TRUE(counted.ok());
  EXPECT_EQ(*counted->rows.front().find("n"), SqlValue(std::int64_t{60}));
  // The values 0 to 59 add up to 59 * 60 / 2 = 1770, so every insert landed exactly once.
  EXPECT_EQ(*counted->rows.front().find("total"), SqlValue(std::int64_t{59 * 60 / 2}));
  EXPECT_LE(pool.open_connections(), 10u);
}

// One row carries null, a negative integer, a real, text with an embedded NUL byte and a blob with
// bytes 0, 1 and 255. Each value must come back unchanged when looked up by column name.
TEST(Pool, StatementsBindAndReadEveryKindOfValue) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  auto outcome = run_sync([](DatabasePool pool) -> asio::awaitable<std::string> {
    Statement create{"CREATE TABLE v (id INTEGER PRIMARY KEY, a, b, c, d, e)", {}};
    if (auto r = co_await pool.execute(std::move(create)); !r) co_return r.error().text;
    Statement insert{
        "INSERT INTO v (a, b, c, d, e) VALUES (?1, ?2, ?3, ?4, ?5)",
        {SqlNull{}, sql_integer(-7), 2.5, sql_text(std::string("x\0y", 3)), SqlBlob{{0, 1, 255}}}};
    auto inserted = co_await pool.execute(insert);
    if (!inserted) co_return inserted.error().text;
    if (inserted->rows_affected != 1 || inserted->last_insert_rowid != 1) co_return "counts";
    // The same statement object is executed again by reference, and must produce rowid 2.
    auto again = co_await pool.execute(insert);
    if (!again || again->last_insert_rowid != 2) co_return "second insert";
    // Columns are selected in reverse order, so the checks below show that `find` looks columns up
    // by name, not by position.
    Statement select{"SELECT e, d, c, b, a FROM v WHERE id = ?1", {sql_integer(1)}};
    auto selected = co_await pool.execute(std::move(select));
    if (!selected || selected->rows.size() != 1) co_return "select";
    const Row& row = selected->rows.front();
    if (*row.find("a") != SqlValue(SqlNull{}) || *row.find("b") != SqlValue(std::int64_t{-7}) ||
        *row.find("c") != SqlValue(2.5) || *row.find("d") != sql_text(std::string("x\0y", 3)) ||
        *row.find("e") != SqlValue(SqlBlob{{0, 1, 255}}) || row.find("f") != nullptr) {
      co_return "values";
    }
    // A SELECT must report zero changed rows, not the count left over from the earlier insert.
    if (selected->rows_affected != 0) co_return "select counts changes";
    Statement remove{"DELETE FROM v", {}};
    auto removed = co_await pool.execute(std::move(remove));
    if (!removed || removed->rows_affected != 2) co_return "delete";
    auto table = co_await pool.execute(Statement("CREATE TABLE w (x)"));
    // A CREATE after a DELETE must also report zero, so the count is not carried over from the
    // connection's previous change.
    if (!table || table->rows_affected != 0) co_return "create counts the last delete";
    auto none = co_await pool.execute(Statement("DELETE FROM v WHERE id = 1"));
    if (!none || none->rows_affected != 0) co_return "delete of nothing";
    // More distinct statements than the cache holds: old ones are dropped, all still run.
    for (int i = 0; i < 130; ++i) {
      Statement sum{"SELECT " + std::to_string(i) + " + ?1 AS n", {sql_integer(1)}};
      auto summed = co_await pool.execute(std::move(sum));
      if (!summed || *summed->rows.front().find("n") != SqlValue(std::int64_t{i + 1})) {
        co_return "cache " + std::to_string(i);
      }
    }
    co_return "ok";
  }(pool));
  EXPECT_EQ(outcome, "ok");
}

// The statement is passed as a braced list, a constructed temporary and a concatenated script
// string. Each temporary dies at the end of the await expression, so it must be used, or copied,
// only within that expression.
TEST(Pool, StatementsMayBeTemporariesOfTheAwaitExpression) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  auto sizes = run_sync([](DatabasePool pool) -> asio::awaitable<std::vector<std::size_t>> {
    // Long enough that the texts live on the heap, where a double release shows.
    std::string sql = "SELECT 'a text longer than any small-string buffer' AS t";
    std::vector<std::size_t> seen;
    auto braced = co_await pool.execute({sql, {}});
    seen.push_back(braced ? braced->rows.size() : 0);
    auto lease = co_await pool.acquire();
    auto constructed = co_await lease->execute(Statement(sql));
    seen.push_back(constructed ? constructed->rows.size() : 0);
    // A script returns no rows, so only its success is recorded, as 1.
    auto script = co_await lease->execute_script(sql + "; " + sql);
    seen.push_back(script ? 1 : 0);
    co_return seen;
  }(pool));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 1, 1}));
}

// Errors carry SQLite's extended result code and message, both for single statements and for a
// statement inside a script.
TEST(Pool, FailuresCarryTheDatabaseText) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  auto texts = run_sync([](DatabasePool pool) -> asio::awaitable<std::vector<std::string>> {
    std::vector<std::string> seen;
    Statement create{"CREATE TABLE u (x INTEGER UNIQUE)", {}};
    (void)co_await pool.execute(std::move(create));
    Statement insert{"INSERT INTO u VALUES (1)", {}};
    (void)co_await pool.execute(insert);
    auto duplicate = co_await pool.execute(insert);
    seen.push_back(duplicate ? "ok" : duplicate.error().text);
    Statement wrong{"SELECT * FROM nowhere", {}};
    auto missing = co_await pool.execute(std::move(wrong));
    seen.push_back(missing ? "ok" : missing.error().text);
    auto lease = co_await pool.acquire();
    auto script =
        co_await lease->execute_script("INSERT INTO u VALUES (2); INSERT INTO u VALUES (2);");
    seen.push_back(script ? "ok" : script.error().text);
    co_return seen;
  }(pool));
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "error returned from database: (code: 2067) UNIQUE constraint failed: u.x",
                "error returned from database: (code: 1) no such table: nowhere",
                "error returned from database: (code: 2067) UNIQUE constraint failed: u.x"}));
}

// Twenty acquirers start at once while opening a new connection fails nine times. Each failure
// must reach exactly one acquirer, and the other eleven must still be served.
TEST(Pool, EveryAcquirerIsAnsweredWhenNewConnectionsFailToOpen) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  // The settings of the nine connections opened first fail; the acquirer that each of them
  // was for gets that failure, and a connection is opened for the next one in the queue.
  plan_statement_fault({.sql = "PRAGMA auto_vacuum", .result_code = 5, .count = 9});
  constexpr int kAcquirers = 20;
  // Shared with the calls, so that a call that is never answered outlives a failed test.
  struct Answers {
    std::mutex mutex;
    std::condition_variable answered;
    std::map<std::string, int> texts;
    int count = 0;
  };
  // The counters are held through a shared pointer. A coroutine that answers after the test has
  // given up still writes into live memory.
  auto answers = std::make_shared<Answers>();
  for (int i = 0; i < kAcquirers; ++i) {
    asio::co_spawn(
        testing::test_runtime(),
        [pool, answers]() -> asio::awaitable<void> {
          auto lease = co_await pool.acquire();
          {
            std::lock_guard lock(answers->mutex);
            ++answers->texts[lease ? std::string("served") : lease.error().text];
            ++answers->count;
          }
          answers->answered.notify_all();
          if (!lease) co_return;
          // Each served lease is held for 200 ms and released when the coroutine ends. Other
          // acquirers therefore need more connections or must wait for returned ones.
          asio::steady_timer hold(co_await asio::this_coro::executor,
                                  std::chrono::milliseconds(200));
          co_await hold.async_wait(asio::use_awaitable);
        },
        asio::detached);
  }
  std::unique_lock lock(answers->mutex);
  EXPECT_TRUE(answers->answered.wait_for(lock, std::chrono::seconds(20),
                                         [&] { return answers->count == kAcquirers; }));
  // Cleared before any further use of the pool, so the final query is not hit by a leftover fault.
  clear_statement_faults();
  EXPECT_EQ(answers->texts, (std::map<std::string, int>{
                                {"error returned from database: (code: 5) database is locked", 9},
                                {"served", 11}}));
  // The mutex is released before the pool is used again, so no late answer blocks on it.
  lock.unlock();
  EXPECT_EQ(testing::sql(pool, "SELECT 1 AS one").rows.size(), 1u);
}

// With one connection lent, each of nine acquirers triggers an open that fails. If a failed open
// kept its slot, later acquirers would reach the limit of ten and time out.
TEST(Pool, AFailedOpenGivesItsPlaceBack) {
  TestFolder folder;
  // The five-second time-out bounds how long an acquire waits if failed opens did leak slots.
  auto pool = connect_pool(folder.path() / "db.sqlite", std::chrono::seconds(5));
  auto outcome = run_sync([](DatabasePool pool) -> asio::awaitable<std::string> {
    auto first = co_await pool.acquire();
    if (!first) co_return first.error().text;
    // With the first connection lent, nine acquirers in turn each have a new one opened for
    // them, and each open fails.
    plan_statement_fault({.sql = "PRAGMA auto_vacuum", .result_code = 5, .count = 9});
    for (int i = 0; i < 9; ++i) {
      auto failed = co_await pool.acquire();
      if (failed) co_return "open " + std::to_string(i + 1) + " did not fail";
    }
    clear_statement_faults();
    // All ten places are free again besides the first connection's.
    std::vector<PooledConnection> leases;
    for (int i = 0; i < 9; ++i) {
      auto lease = co_await pool.acquire();
      if (!lease) co_return "acquire " + std::to_string(i + 1) + ": " + lease.error().text;
      leases.push_back(std::move(lease).value());
    }
    // "held 10 of 10" means nine new connections opened in the freed slots, alongside the first
    // one.
    co_return "held " + std::to_string(leases.size() + 1) + " of " +
        std::to_string(pool.open_connections());
  }(pool));
  // Cleared again because the coroutine may return before reaching its own clear.
  clear_statement_faults();
  EXPECT_EQ(outcome, "held 10 of 10");
}

// Each fault plan makes a different step of the transaction fail, and none of the two inserts may
// stay in the table. A run without faults must then store both values.
TEST(Pool, ATransactionKeepsAllOfItsWorkOrNothing) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  testing::sql(pool, "CREATE TABLE t (x INTEGER)");
  // On the first failed insert this returns that error at once. The transaction around it decides
  // whether anything is kept.
  const UnitOfWork two_inserts = [](StatementRunner& db) -> Result<void> {
    for (int x : {1, 2}) {
      auto inserted = db.execute(Statement("INSERT INTO t VALUES (?1)", {sql_integer(x)}));
      if (!inserted) return std::move(inserted).error();
    }
    return {};
  };
  auto stored = [&] {
    std::vector<std::string> values;
    for (const Row& row : testing::sql(pool, "SELECT x FROM t ORDER BY rowid").rows) {
      values.push_back(text_of(row.values().front()));
    }
    return values;
  };
  // The failure each plan makes is that of its first fault.
  const std::vector<StatementFault> plans[] = {
      {{.sql = "BEGIN IMMEDIATE", .result_code = 5}},           // the file is locked
      {{.sql = "INSERT INTO t", .result_code = 10, .nth = 2}},  // the second insert fails
      {{.sql = "COMMIT", .result_code = 13}},                   // the disk is full
      {{.sql = "INSERT INTO t", .result_code = 10, .nth = 2},   // and the rollback fails
       {.sql = "ROLLBACK", .result_code = 10}},                 // too: the connection is
  };                                                            // closed, not lent again
  for (const auto& plan : plans) {
    for (const StatementFault& fault : plan) plan_statement_fault(fault);
    auto failed = run_sync(pool.run_transaction(two_inserts));
    clear_statement_faults();
    const std::string& first = plan.front().sql;
    ASSERT_FALSE(failed.ok()) << first;
    // `rfind(prefix, 0) == 0` tests that the text starts with the prefix carrying the first
    // fault's result code.
    EXPECT_EQ(failed.error().text.rfind("error returned from database: (code: " +
                                            std::to_string(plan.front().result_code) + ") ",
                                        0),
              0u)
        << failed.error().text;
    EXPECT_EQ(stored(), std::vector<std::string>{}) << first;
  }
  auto done = run_sync(pool.run_transaction(two_inserts));
  ASSERT_TRUE(done.ok()) << done.error().text;
  EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2"}));

  // A batch that leaves a transaction open gives its connection back without it.
  const UnitOfWork left_open = [](StatementRunner& db) -> Result<void> {
    if (auto begun = db.execute(Statement("BEGIN")); !begun) return std::move(begun).error();
    if (auto inserted = db.execute(Statement("INSERT INTO t VALUES (3)")); !inserted) {
      return std::move(inserted).error();
    }
    return {};
  };
  auto batch = run_sync(pool.run_batch(left_open));
  ASSERT_TRUE(batch.ok()) << batch.error().text;
  // The value 3 is missing, so the transaction left open was rolled back when the connection went
  // back to the pool.
  EXPECT_EQ(stored(), (std::vector<std::string>{"1", "2"}));
  // After the previous runs a single connection is open, so the batch used a reused connection,
  // not an extra one.
  EXPECT_EQ(pool.open_connections(), 1u);
}

// Rows are seen through views while the statement steps. A visitor returning an error must end the
// statement, and the same statement must then run again from its first row.
TEST(Pool, RowsAreVisitedInPlaceAndAFailedVisitEndsTheStatement) {
  TestFolder folder;
  auto pool = connect_pool(folder.path() / "db.sqlite");
  testing::sql(pool, "CREATE TABLE v (id INTEGER PRIMARY KEY, a, b, c, d, e)");
  testing::sql(
      pool, "INSERT INTO v (a, b, c, d, e) VALUES (?1, ?2, ?3, ?4, ?5)",
      {SqlNull{}, sql_integer(-7), 2.5, sql_text(std::string("x\0y", 3)), SqlBlob{{0, 1, 255}}});
  testing::sql(pool, "INSERT INTO v (a, b, c, d, e) VALUES ('', 0, 0.0, 'é', X'')");
  // The third row sets only `a`, so the other columns are null, giving storage class 0 in the
  // output below.
  testing::sql(pool, "INSERT INTO v (a) VALUES (3)");

  // What a visit sees of each value, as "<storage class>:<integer>/<real>/<bytes>".
  std::vector<std::string> seen;
  // `row.position("a")` is 1 because `id` comes first. An unknown name gives `npos`, which prints
  // as 1 here. Each value from `a` on is written as storage class, integer part, real part and
  // bytes.
  auto describe = [&](const RowView& row) {
    const std::size_t a = row.position("a");
    std::string line = std::to_string(row.size());
    const auto add = [&line](char separator, std::string_view part) {
      line += separator;
      line += part;
    };
    add(' ', std::to_string(a));
    add(' ', std::to_string(row.position("f") == RowView::npos));
    for (std::size_t i = a; i < row.size(); ++i) {
      const SqlValueView& value = row.value(i);
      add(' ', std::to_string(static_cast<int>(value.type)));
      add(':', std::to_string(value.integer));
      add('/', std::to_string(value.real));
      add('/', value.bytes);
    }
    seen.push_back(std::move(line));
  };
  const RowVisitor stop_at_second = [&](const RowView& row) -> Result<void> {
    describe(row);
    // Stops after the second row seen since `seen` was last cleared, so the second call below can
    // run to the end.
    if (seen.size() == 2) return Error{"enough"};
    return {};
  };
  const RowVisitor all = [&](const RowView& row) -> Result<void> {
    describe(row);
    return {};
  };
  const Statement select("SELECT id, a, b, c, d, e FROM v WHERE id >= ?1 ORDER BY id",
                         {sql_integer(1)});
  // The first visit must return the visitor's own error, not a generic one. The second must start
  // over, giving first, second, first, second, third.
  const UnitOfWork visits = [&](StatementRunner& db) -> Result<void> {
    auto stopped = db.visit_rows(select, stop_at_second);
    if (stopped || stopped.error().text != "enough") return Error{"the failed visit went on"};
    // The statement starts again from its first row, with its parameters bound anew.
    return db.visit_rows(select, all);
  };
  auto visited = run_sync(pool.run_batch(visits));
  ASSERT_TRUE(visited.ok()) << visited.error().text;
  // The classes seen are 0 for null, 1 for integer, 2 for real, 3 for text and 4 for blob. Only
  // the field matching the class is filled, so `-7` shows `1:-7/0.000000`.
  const std::string first = std::string("6 1 1 0:0/0.000000/ 1:-7/0.000000/ 2:0/2.500000/ 3:0/") +
                            "0.000000/" + std::string("x\0y", 3) + " 4:0/0.000000/" +
                            std::string("\0\1\xff", 3);
  // An empty string and an empty blob keep their classes, 3 and 4, with no bytes. Integer 0 and
  // real 0.0 stay distinct as classes 1 and 2.
  const std::string second =
      "6 1 1 3:0/0.000000/ 1:0/0.000000/ 2:0/0.000000/ 3:0/0.000000/é 4:0/0.000000/";
  const std::string third =
      "6 1 1 1:3/0.000000/ 0:0/0.000000/ 0:0/0.000000/ 0:0/0.000000/ 0:0/0.000000/";
  EXPECT_EQ(seen, (std::vector<std::string>{first, second, first, second, third}));

  // The statement holds no read lock after the failed visit: a checkpoint can take the file.
  auto checkpoint = testing::sql(pool, "PRAGMA wal_checkpoint(TRUNCATE)");
  ASSERT_EQ(checkpoint.rows.size(), 1u);
  EXPECT_EQ(checkpoint.rows.front().values().front(), SqlValue(std::int64_t{0}));

  // A failing step fails the statement before any visit.
  seen.clear();
  // The fault is keyed on the select's own text, so only its step fails.
  plan_statement_fault({.sql = select.sql, .result_code = 10});
  auto failed = run_sync(pool.run_batch(
      [&](StatementRunner& db) -> Result<void> { return db.visit_rows(select, all); }));
  clear_statement_faults();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text.rfind("error returned from database: (code: 10) ", 0), 0u);
  EXPECT_TRUE(seen.empty());
}

// A file of 4096 'x' bytes has no SQLite header. Connecting must fail with code 26 rather than
// produce a pool.
TEST(Pool, AFileThatIsNotADatabaseFailsToConnect) {
  TestFolder folder;
  testing::write_file(folder.path() / "db.sqlite", std::string(4096, 'x'));
  PoolOptions options;
  options.path = (folder.path() / "db.sqlite").string();
  auto pool = run_sync(DatabasePool::connect(std::move(options)));
  ASSERT_FALSE(pool.ok());
  EXPECT_EQ(pool.error().text, "error returned from database: (code: 26) file is not a database");
}

}  // namespace
}  // namespace ornifen::database
