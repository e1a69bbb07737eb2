// The one way the native tests make a database and await the pool: a pool on a file (a fresh,
// migrated one in the running test's folder, or any file), and synchronous helpers that run
// the pool's tasks on one test run time from a test body.
#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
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

namespace asio {
class thread_pool;
}

namespace ornifen::testing {

// One run time for the whole test process. It is never destroyed: the pool's connection
// threads may still hold its executor for a moment after a statement has completed.
asio::thread_pool& test_runtime();

// Runs `task` to its end on the test run time.
void run_to_end(asio::awaitable<void> task);

// Runs `task` to its end on the test run time and returns its value.
template <class T>
T run_sync(asio::awaitable<T> task) {
  std::optional<T> out;
  run_to_end([](asio::awaitable<T> inner, std::optional<T>& value) -> asio::awaitable<void> {
    value.emplace(co_await std::move(inner));
  }(std::move(task), out));
  return std::move(*out);
}

// A pool on `file`; a failure to connect fails the test.
database::DatabasePool connect_pool(const std::filesystem::path& file,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A new database file in the running test's folder with the embedded migrations applied.
database::DatabasePool fresh_database();

// Runs one statement; a failure fails the test.
database::QueryResult sql(const database::DatabasePool& pool, std::string text,
                          std::vector<database::SqlValue> parameters = {});

// Makes steps of chosen statements fail for as long as it lives: each fault names its
// statements by the start of their text and which of their steps, counted from now over every
// connection, fail with SQLite's `result_code` (5 locked, 10 I/O error, 13 disk full) and its
// text. Faults of the files below SQL are planned with FaultyFiles (faulty_files.h).
class PlannedFaults {
 public:
  PlannedFaults(std::initializer_list<database::StatementFault> faults);
  PlannedFaults(const PlannedFaults&) = delete;
  PlannedFaults& operator=(const PlannedFaults&) = delete;
  ~PlannedFaults();
};

}  // namespace ornifen::testing
