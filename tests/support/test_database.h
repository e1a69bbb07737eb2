// A fresh, migrated database file per test (named after the running test, so tests may run
// in parallel processes), and synchronous helpers to await the pool from a test body.
#pragma once

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/migrations.h"
#include "database/pool.h"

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

inline std::filesystem::path test_database_path() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return std::filesystem::path(ORNIFEN_TEST_OUTPUT_DIR) / (name + ".sqlite");
}

// A new database file with the embedded migrations applied.
inline database::DatabasePool fresh_database() {
  const auto path = test_database_path();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path.string() + suffix);
  }
  auto pool = run_sync(database::DatabasePool::connect({path.string()}));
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

}  // namespace ornifen::testing
