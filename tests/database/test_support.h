// Helpers of the database tests: temporary folders, running an awaitable to its end, and
// reading a database file directly with the sqlite3 library.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/pool.h"

namespace ornifen::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("ornifen-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `awaitable` on a run time of its own until it completes.
template <class T>
T run(asio::awaitable<T> awaitable) {
  asio::io_context context;
  auto wrapped = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
    co_return co_await std::move(inner);
  };
  auto future = asio::co_spawn(context, wrapped(std::move(awaitable)), asio::use_future);
  context.run();
  return std::move(*future.get());
}

inline database::DatabasePool connect_pool(
    const std::filesystem::path& file,
    std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  database::PoolOptions options;
  options.path = file.string();
  options.acquire_timeout = timeout;
  auto pool = run(database::DatabasePool::connect(std::move(options)));
  if (!pool) ADD_FAILURE() << pool.error().text;
  return std::move(pool).value();
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The path as SQLite takes it: UTF-8 text (a path's own characters are wide on Windows).
inline std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A plain sqlite3 connection for looking into a database file from outside the pool.
class DirectDatabase {
 public:
  explicit DirectDatabase(const std::filesystem::path& file) {
    if (sqlite3_open_v2(utf8_path(file).c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
    }
  }
  ~DirectDatabase() { sqlite3_close_v2(db_); }

  // Every row of `sql`, each column as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> result;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return result;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row.emplace_back(text ? std::string(text, sqlite3_column_bytes(statement, c)) : "NULL");
      }
      result.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return result;
  }
  std::string value(const std::string& sql) {
    auto all = rows(sql);
    return all.empty() || all.front().empty() ? std::string("<no row>") : all.front().front();
  }
  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message ? message : "");
    }
    sqlite3_free(message);
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace ornifen::testing
