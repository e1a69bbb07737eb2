// A fresh, migrated database file for each session test, with helpers to read and change its
// rows directly.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_database.h"

namespace ornifen::testing_support {

using ornifen::testing::run_sync;

// The rows of a query as texts, one "a|b|c" line per row (NULL as "NULL").
inline std::vector<std::string> rows_of(const database::QueryResult& result) {
  std::vector<std::string> lines;
  for (const auto& row : result.rows) {
    std::string line;
    for (const auto& value : row.values()) {
      if (!line.empty()) line += '|';
      if (auto* integer = std::get_if<std::int64_t>(&value)) {
        line += std::to_string(*integer);
      } else if (auto* text = std::get_if<database::SqlText>(&value)) {
        line += text->bytes;
      } else {
        line += "NULL";
      }
    }
    lines.push_back(line);
  }
  return lines;
}

class SessionStore : public ::testing::Test {
 protected:
  void SetUp() override { pool_.emplace(ornifen::testing::fresh_database()); }

  const database::DatabasePool& pool() const { return *pool_; }

  database::QueryResult sql(std::string text, std::vector<database::SqlValue> values = {}) {
    return ornifen::testing::sql(pool(), std::move(text), std::move(values));
  }

  std::vector<std::string> rows(std::string text) { return rows_of(sql(std::move(text))); }

  std::int64_t insert_note(const std::string& title, const std::string& text) {
    return sql("INSERT INTO note (title, text, date, favorite, labels, language, updated_at, "
               "created_at) VALUES (?, ?, '2024-01-01T00:00:00Z', 0, '', 'markdown', "
               "'2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z')",
               {database::sql_text(title), database::sql_text(text)})
        .last_insert_rowid;
  }

 private:
  std::optional<database::DatabasePool> pool_;
};

}  // namespace ornifen::testing_support
