// Values, statements and rows as they cross between the commands and a pooled SQLite
// connection. Plain data, no sqlite3 types: the row readers and the commands use these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.h"

namespace ornifen::database {

struct SqlNull {
  bool operator==(const SqlNull&) const = default;
};
// TEXT values keep their stored bytes unchecked; the row readers validate UTF-8.
struct SqlText {
  std::string bytes;
  bool operator==(const SqlText&) const = default;
};
struct SqlBlob {
  std::vector<std::uint8_t> bytes;
  bool operator==(const SqlBlob&) const = default;
};

// One value in SQLite's storage classes: NULL, INTEGER, REAL, TEXT, BLOB.
using SqlValue = std::variant<SqlNull, std::int64_t, double, SqlText, SqlBlob>;

inline SqlValue sql_text(std::string_view text) { return SqlText{std::string(text)}; }
inline SqlValue sql_integer(std::int64_t value) { return value; }

// A statement with its bound parameters (?1, ?2, ... in order).
// It has a constructor on purpose: GCC 12 destroys an aggregate temporary that stands in a
// co_await expression twice, so `co_await pool.execute({sql, {}})` must not build an
// aggregate. (GCC 12 also refuses a braced list of values inside a co_await expression,
// "array used as initializer": build the parameter vector or the Statement first.)
struct Statement {
  Statement(std::string sql, std::vector<SqlValue> parameters = {})
      : sql(std::move(sql)), parameters(std::move(parameters)) {}
  std::string sql;
  std::vector<SqlValue> parameters;
};

// A result row; columns are found by name, so their order does not matter.
class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> column_names, std::vector<SqlValue> values)
      : column_names_(std::move(column_names)), values_(std::move(values)) {}

  // The value of the first column named exactly `name`, or nullptr when there is none.
  const SqlValue* find(std::string_view name) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if ((*column_names_)[i] == name) return &values_[i];
    }
    return nullptr;
  }
  const std::vector<std::string>& column_names() const { return *column_names_; }
  const std::vector<SqlValue>& values() const { return values_; }

 private:
  std::shared_ptr<const std::vector<std::string>> column_names_;
  std::vector<SqlValue> values_;
};

struct QueryResult {
  std::vector<Row> rows;
  std::uint64_t rows_affected = 0;  // sqlite3_changes() after the statement
  std::int64_t last_insert_rowid = 0;
};

// The statements of one unit of work, run at once on a connection's worker thread, one after
// another in the order called. Valid only while that unit of work runs.
class StatementRunner {
 public:
  virtual Result<QueryResult> execute(const Statement& statement) = 0;

 protected:
  ~StatementRunner() = default;
};

// Several statements handed to a connection's worker as one job (see DatabasePool::run_batch
// and run_transaction). It runs on the worker thread while its caller waits, so it may use
// the caller's locals; it must not wait for anything but its own statements.
using UnitOfWork = std::function<Result<void>(StatementRunner&)>;

}  // namespace ornifen::database
