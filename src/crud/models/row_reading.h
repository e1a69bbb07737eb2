// Reading field values from result rows, with the access layer's checks: a text field takes
// TEXT (valid UTF-8), an integer or boolean field takes INTEGER (integers within the field's
// range), and NULL gives the field's empty value or absent. The record readers built on them
// (record_forms.h) find each column by its name; the first failing column fails the row, and
// the first failing row fails the whole query. Used by the record modules and the commands
// under src/crud/models.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "database/sql.h"

namespace ornifen::models {

// Why stored bytes are not UTF-8 ("invalid utf-8 sequence of 1 bytes from index 3",
// "incomplete utf-8 byte sequence from index 3"), or nothing when they are.
std::optional<std::string> utf8_failure(std::string_view bytes);

// Column conversions, chosen by the field's type. A text field keeps its buffer when it is
// read again, so that a record reused for row after row allocates only when it grows.
Result<void> read_column(const database::SqlValueView& value, std::string_view column,
                         std::int32_t& field);
Result<void> read_column(const database::SqlValueView& value, std::string_view column,
                         std::optional<std::int32_t>& field);
Result<void> read_column(const database::SqlValueView& value, std::string_view column,
                         std::string& field);
Result<void> read_column(const database::SqlValueView& value, std::string_view column,
                         std::optional<std::string>& field);
Result<void> read_column(const database::SqlValueView& value, std::string_view column, bool& field);

// Where a record's columns stand among the columns of one statement's rows, field by field:
// found by name from its first row and kept for the rest. One per statement run, as another
// statement (or the same one after a change of its table) may have its columns elsewhere.
struct ColumnPositions {
  std::vector<std::size_t> of_field;  // database::RowView::npos where there is no such column
};

// "no column found for name: <name>"
Error column_not_found(std::string_view name);

// Every row of a query, or the failure of the first row that cannot be read.
template <class Record>
Result<std::vector<Record>> read_rows(const database::QueryResult& result,
                                      Result<Record> (*read_one)(const database::Row&)) {
  std::vector<Record> records;
  records.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    auto record = read_one(row);
    if (!record) return std::move(record).error();
    records.push_back(std::move(record).value());
  }
  return records;
}

}  // namespace ornifen::models
