// A fresh, migrated database file for one test, with helpers to run the commands' coroutines
// to completion and to read and change rows directly.
#pragma once

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "database/migrations.h"
#include "database/pool.h"

namespace ornifen::testing_support {

// Runs one awaitable to its end on a new io_context that lives only for this call, then returns
// the awaitable's value.
template <class T>
T run_to_end(asio::awaitable<T> work) {
  asio::io_context io;
  // Optional, so T needs no default constructor; emplace fills it once the awaited work has
  // finished.
  std::optional<T> result;
  asio::co_spawn(
      io, [&]() -> asio::awaitable<void> { result.emplace(co_await std::move(work)); },
      asio::detached);
  // run returns only when the spawned coroutine and the work it started have no more handlers, so
  // result is filled before it is read.
  io.run();
  return std::move(*result);
}

class SessionStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per suite and test name, e.g. ornifen-sessions-Suite-Name in the temporary
    // folder; removing it first means every test starts with a new database file.
    directory_ = std::filesystem::temp_directory_path() /
                 ("ornifen-sessions-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    // Connecting and migrating each run on their own io_context; an ASSERT failure in SetUp stops
    // the test before its body runs.
    auto pool = run_to_end(database::DatabasePool::connect({(directory_ / "db.sqlite").string()}));
    ASSERT_TRUE(pool.ok()) << pool.error().text;
    pool_.emplace(std::move(pool).value());
    auto migrated = run_to_end(database::run_migrations(*pool_));
    ASSERT_TRUE(migrated.ok()) << migrated.error().text;
  }

  void TearDown() override {
    // The pool is reset before its folder is removed, and errors from the removal are ignored so
    // cleanup never fails a test.
    pool_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  const database::DatabasePool& pool() const { return *pool_; }

  // A failing statement is recorded as a non-fatal test failure, and an empty QueryResult is
  // returned so the caller can go on.
  database::QueryResult sql(std::string text, std::vector<database::SqlValue> values = {}) {
    auto result =
        run_to_end(pool().execute(database::Statement{std::move(text), std::move(values)}));
    EXPECT_TRUE(result.ok()) << result.error().text;
    return result.ok() ? std::move(result).value() : database::QueryResult{};
  }

  // The rows of a query as texts, one "a|b|c" line per row (NULL as "NULL").
  std::vector<std::string> rows(std::string text) {
    std::vector<std::string> lines;
    for (const auto& row : sql(std::move(text)).rows) {
      std::string line;
      for (const auto& value : row.values()) {
        if (!line.empty()) line += '|';
        // Integers are written in decimal and texts as their bytes; every other value kind falls
        // to the else branch, so a row (3, "x", NULL) reads "3|x|NULL".
        if (auto* integer = std::get_if<std::int64_t>(&value)) {
          line += std::to_string(*integer);
        } else if (auto* text_value = std::get_if<database::SqlText>(&value)) {
          line += text_value->bytes;
        } else {
          line += "NULL";
        }
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Fills the remaining note columns with fixed dates, flags and language, and returns the new row
  // id from last_insert_rowid.
  std::int64_t insert_note(const std::string& title, const std::string& text) {
    return sql("INSERT INTO note (title, text, date, favorite, labels, language, updated_at, "
               "created_at) VALUES (?, ?, '2024-01-01T00:00:00Z', 0, '', 'markdown', "
               "'2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z')",
               {database::sql_text(title), database::sql_text(text)})
        .last_insert_rowid;
  }

 private:
  std::filesystem::path directory_;
  // Empty until SetUp connects, and reset in TearDown.
  std::optional<database::DatabasePool> pool_;
};

}  // namespace ornifen::testing_support
