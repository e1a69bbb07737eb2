// Values, statements and rows as they cross between the commands and a pooled SQLite
// connection. Plain data, no sqlite3 types: the row readers and the commands use these.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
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

// A TEXT parameter bound where its bytes lie, which the caller keeps alive until the statement
// has run: a note's text may be tens of megabytes. Never a value read from a row.
struct SqlTextView {
  std::string_view bytes;
  bool operator==(const SqlTextView&) const = default;
};

// One value in SQLite's storage classes: NULL, INTEGER, REAL, TEXT, BLOB (and TEXT in place).
using SqlValue = std::variant<SqlNull, std::int64_t, double, SqlText, SqlBlob, SqlTextView>;

inline SqlValue sql_text(std::string_view text) { return SqlText{std::string(text)}; }

enum class SqlType { null, integer, real, text, blob };

// One value read in place: `bytes` points into the storage of whatever it was read from.
struct SqlValueView {
  SqlType type = SqlType::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;  // TEXT (unchecked, like SqlText) or BLOB
};

inline SqlValueView view_of(const SqlValue& value) {
  struct Viewer {
    SqlValueView operator()(const SqlNull&) const { return {}; }
    SqlValueView operator()(std::int64_t v) const { return {SqlType::integer, v, 0, {}}; }
    SqlValueView operator()(double v) const { return {SqlType::real, 0, v, {}}; }
    SqlValueView operator()(const SqlText& v) const { return {SqlType::text, 0, 0, v.bytes}; }
    SqlValueView operator()(const SqlTextView& v) const { return {SqlType::text, 0, 0, v.bytes}; }
    SqlValueView operator()(const SqlBlob& v) const {
      return {SqlType::blob, 0, 0,
              std::string_view(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size())};
    }
  };
  return std::visit(Viewer{}, value);
}

// A row read in place: its column names and the views of its values, in column order.
class RowView {
 public:
  static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

  RowView(std::span<const std::string> names, std::span<const SqlValueView> values)
      : names_(names), values_(values) {}

  // The position of the first column named exactly `name`, or npos when there is none.
  std::size_t position(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) return i;
    }
    return npos;
  }
  const SqlValueView& value(std::size_t position) const { return values_[position]; }
  std::size_t size() const { return values_.size(); }

 private:
  std::span<const std::string> names_;
  std::span<const SqlValueView> values_;
};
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

// Called for each row of a statement while the connection's worker steps it. The row and its
// views are valid only during the call: what is kept must be copied out. A failure stops the
// stepping and becomes the statement's result.
using RowVisitor = std::function<Result<void>(const RowView&)>;

class StatementRunner;

// Several statements handed to a connection's worker as one job (see DatabasePool::run_batch
// and run_transaction). It runs on the worker thread while its caller waits, so it may use
// the caller's locals; it must not wait for anything but its own statements.
using UnitOfWork = std::function<Result<void>(StatementRunner&)>;

// The statements of one unit of work, run at once on a connection's worker thread, one after
// another in the order called. Valid only while that unit of work runs.
class StatementRunner {
 public:
  virtual Result<QueryResult> execute(const Statement& statement) = 0;
  // Runs a statement and hands its rows to `visit` as they are stepped, without copies.
  virtual Result<void> visit_rows(const Statement& statement, const RowVisitor& visit) = 0;
  // Runs `work` between BEGIN IMMEDIATE and COMMIT, as DatabasePool::run_transaction does, for
  // a unit of work that reads before it writes: on any failure nothing of `work` stays.
  virtual Result<void> run_transaction(const UnitOfWork& work) = 0;

 protected:
  ~StatementRunner() = default;
};

}  // namespace ornifen::database
