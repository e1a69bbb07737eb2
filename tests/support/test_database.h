// The one way the native tests make a database and await the pool: a pool on a file (a fresh,
// migrated one in the running test's folder, or any file), and synchronous helpers that run
// the pool's tasks on one test run time from a test body.
#pragma once

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/migrations.h"
#include "database/pool.h"
#include "database/statement_faults.h"
#include "test_folder.h"

namespace ornifen::testing {

// One run time for the whole test process. It is never destroyed: the pool's connection
// threads may still hold its executor for a moment after a statement has completed.
inline asio::thread_pool& test_runtime() {
  static auto* runtime = new asio::thread_pool(4);
  return *runtime;
}

// Runs `task` to its end on the test run time and returns its value.
template <class T>
T run_sync(asio::awaitable<T> task) {
  std::optional<T> out;
  auto done = asio::co_spawn(
      test_runtime(), [&]() -> asio::awaitable<void> { out.emplace(co_await std::move(task)); },
      asio::use_future);
  done.get();
  return std::move(*out);
}

// A pool on `file`; a failure to connect fails the test.
inline database::DatabasePool connect_pool(
    const std::filesystem::path& file,
    std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  database::PoolOptions options;
  options.path = file.string();
  options.acquire_timeout = timeout;
  auto pool = run_sync(database::DatabasePool::connect(std::move(options)));
  if (!pool) ADD_FAILURE() << pool.error().text;
  return std::move(pool).value();
}

// A new database file in the running test's folder with the embedded migrations applied.
inline database::DatabasePool fresh_database() {
  TestFolder folder;
  auto pool = run_sync(database::DatabasePool::connect({(folder.path() / "db.sqlite").string()}));
  if (!pool) {
    ADD_FAILURE() << pool.error().text;
    std::abort();
  }
  auto migrated = run_sync(database::run_migrations(*pool));
  if (!migrated) {
    ADD_FAILURE() << migrated.error().text;
    std::abort();
  }
  return std::move(pool).value();
}

// Runs one statement; a failure fails the test.
inline database::QueryResult sql(const database::DatabasePool& pool, std::string text,
                                 std::vector<database::SqlValue> parameters = {}) {
  auto result = run_sync(pool.execute(database::Statement{std::move(text), std::move(parameters)}));
  if (!result) {
    ADD_FAILURE() << result.error().text;
    return {};
  }
  return std::move(result).value();
}

// Makes steps of chosen statements fail for as long as it lives: each fault names its
// statements by the start of their text and which of their steps, counted from now over every
// connection, fail with SQLite's `result_code` (5 locked, 10 I/O error, 13 disk full) and its
// text. Faults of the files below SQL are planned with FaultyFiles (faulty_files.h).
class PlannedFaults {
 public:
  PlannedFaults(std::initializer_list<database::StatementFault> faults) {
    for (const database::StatementFault& fault : faults) database::plan_statement_fault(fault);
  }
  PlannedFaults(const PlannedFaults&) = delete;
  PlannedFaults& operator=(const PlannedFaults&) = delete;
  ~PlannedFaults() { database::clear_statement_faults(); }
};

}  // namespace ornifen::testing
