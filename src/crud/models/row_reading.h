// Reading records from result rows by column name, with the access layer's checks: a text
// field takes TEXT (valid UTF-8), an integer or boolean field takes INTEGER (integers within
// the field's range), and NULL gives the field's empty value or absent. Each record lists
// its columns in one table; the first failing column fails the row, and the first failing
// row fails the whole query. Used by the record modules and the commands under
// src/crud/models.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "database/sql.h"

namespace ornifen::models {

// Why stored bytes are not UTF-8 ("invalid utf-8 sequence of 1 bytes from index 3",
// "incomplete utf-8 byte sequence from index 3"), or nothing when they are.
std::optional<std::string> utf8_failure(std::string_view bytes);

// Column conversions, chosen by the field's type.
Result<void> read_column(const database::SqlValue& value, std::string_view column,
                         std::int32_t& field);
Result<void> read_column(const database::SqlValue& value, std::string_view column,
                         std::optional<std::int32_t>& field);
Result<void> read_column(const database::SqlValue& value, std::string_view column,
                         std::string& field);
Result<void> read_column(const database::SqlValue& value, std::string_view column,
                         std::optional<std::string>& field);
Result<void> read_column(const database::SqlValue& value, std::string_view column, bool& field);

template <class Record>
struct RowColumn {
  std::string_view name;
  Result<void> (*read)(const database::SqlValue& value, std::string_view column, Record& record);
};

namespace detail {
template <class T>
struct row_member_pointer;
template <class Record, class Member>
struct row_member_pointer<Member Record::*> {
  using record = Record;
};
Error column_not_found(std::string_view name);
}  // namespace detail

// One row of a record's column table: row_column<&Note::title>("title").
template <auto Member>
constexpr RowColumn<typename detail::row_member_pointer<decltype(Member)>::record> row_column(
    std::string_view name) {
  using Record = typename detail::row_member_pointer<decltype(Member)>::record;
  return {
      name,
      [](const database::SqlValue& value, std::string_view column, Record& record) -> Result<void> {
        return read_column(value, column, record.*Member);
      }};
}

template <class Record>
Result<Record> read_row(const database::Row& row, std::span<const RowColumn<Record>> columns) {
  Record record{};
  for (const auto& column : columns) {
    const database::SqlValue* value = row.find(column.name);
    if (value == nullptr) return detail::column_not_found(column.name);
    if (auto read = column.read(*value, column.name, record); !read) return read.error();
  }
  return record;
}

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
