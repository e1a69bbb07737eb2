/*
 * Turns single column values of a result row into field values. It checks the stored kind first
 * and refuses any other kind with a message naming the column, the C++ type, the SQL type taken
 * and the storage class found. Text must be valid UTF-8 and integers must fit 32 bits. NULL gives
 * 0, empty text, false or an absent optional. utf8_failure explains where stored bytes stop being
 * UTF-8.
 */
#include "crud/models/row_reading.h"

#include <limits>

#include "common/json_text.h"
#include "common/utf8_sequence.h"

namespace ornifen::models {
namespace {

using database::SqlType;
using database::SqlValueView;

// The storage-class name used in mismatch messages. The blob case leaves the switch so that every
// type reaches a return.
std::string_view storage_class(const SqlValueView& value) {
  switch (value.type) {
    case SqlType::null:
      return "NULL";
    case SqlType::integer:
      return "INTEGER";
    case SqlType::real:
      return "REAL";
    case SqlType::text:
      return "TEXT";
    case SqlType::blob:
      break;
  }
  return "BLOB";
}

Error decode_failure(std::string_view column, std::string_view reason) {
  std::string text = "error occurred while decoding column \"";
  text += column;
  text += "\": ";
  text += reason;
  return Error{std::move(text)};
}

// For example, a TEXT value in an integer field of column "id" gives: error occurred while
// decoding column "id": mismatched types; C++ type `std::int32_t` (as SQL type `INTEGER`) is not
// compatible with SQL type `TEXT`.
Error mismatched(std::string_view column, std::string_view native_type, std::string_view sql_type,
                 const SqlValueView& value) {
  std::string reason = "mismatched types; C++ type `";
  reason += native_type;
  reason += "` (as SQL type `";
  reason += sql_type;
  reason += "`) is not compatible with SQL type `";
  reason += storage_class(value);
  reason += "`";
  return decode_failure(column, reason);
}

Result<std::string_view> text_value(const SqlValueView& value, std::string_view column) {
  if (value.type != SqlType::text) return mismatched(column, "std::string", "TEXT", value);
  if (auto failure = utf8_failure(value.bytes)) return decode_failure(column, *failure);
  return value.bytes;
}

// The range is checked before the cast so that a stored value beyond 32 bits, such as 2147483648,
// is refused rather than wrapped.
Result<std::int32_t> int32_value(const SqlValueView& value, std::string_view column) {
  if (value.type != SqlType::integer) return mismatched(column, "std::int32_t", "INTEGER", value);
  if (value.integer < std::numeric_limits<std::int32_t>::min() ||
      value.integer > std::numeric_limits<std::int32_t>::max()) {
    return decode_failure(column, "out of range integral type conversion attempted");
  }
  return static_cast<std::int32_t>(value.integer);
}

bool is_null(const SqlValueView& value) { return value.type == SqlType::null; }

}  // namespace

// is_utf8 settles the usual case at once. Only on failure are the bytes walked sequence by
// sequence to report the first bad one. A sequence marked cut short is reported as incomplete;
// otherwise the message gives the count of valid leading bytes of the bad sequence and its index.
std::optional<std::string> utf8_failure(std::string_view bytes) {
  if (is_utf8(bytes)) return std::nullopt;
  for (std::size_t index = 0; index < bytes.size();) {
    const Utf8Sequence sequence = utf8_sequence_at(bytes, index);
    if (sequence.length != 0) {
      index += sequence.length;
    } else if (sequence.cut_short) {
      return "incomplete utf-8 byte sequence from index " + std::to_string(index);
    } else {
      return "invalid utf-8 sequence of " + std::to_string(sequence.valid_prefix) +
             " bytes from index " + std::to_string(index);
    }
  }
  return std::nullopt;
}

// NULL reads as 0 for a plain integer field, so a NULL column and a stored 0 give the same field.
Result<void> read_column(const SqlValueView& value, std::string_view column, std::int32_t& field) {
  if (is_null(value)) {
    field = 0;
    return {};
  }
  auto integer = int32_value(value, column);
  if (!integer) return std::move(integer).error();
  field = *integer;
  return {};
}

Result<void> read_column(const SqlValueView& value, std::string_view column,
                         std::optional<std::int32_t>& field) {
  if (is_null(value)) {
    field.reset();
    return {};
  }
  auto integer = int32_value(value, column);
  if (!integer) return std::move(integer).error();
  field = *integer;
  return {};
}

Result<void> read_column(const SqlValueView& value, std::string_view column, std::string& field) {
  if (is_null(value)) {
    field.clear();
    return {};
  }
  auto text = text_value(value, column);
  if (!text) return std::move(text).error();
  field.assign(*text);
  return {};
}

Result<void> read_column(const SqlValueView& value, std::string_view column,
                         std::optional<std::string>& field) {
  if (is_null(value)) {
    field.reset();
    return {};
  }
  auto text = text_value(value, column);
  if (!text) return std::move(text).error();
  // Assigning into a present string reuses its buffer; emplace runs only when the field was
  // absent.
  if (field) {
    field->assign(*text);
  } else {
    field.emplace(*text);
  }
  return {};
}

// Any nonzero integer is true. A TEXT, REAL or BLOB value is refused as mismatched with "BOOLEAN".
Result<void> read_column(const SqlValueView& value, std::string_view column, bool& field) {
  if (is_null(value)) {
    field = false;
    return {};
  }
  if (value.type != SqlType::integer) return mismatched(column, "bool", "BOOLEAN", value);
  field = value.integer != 0;
  return {};
}

Error column_not_found(std::string_view name) {
  return Error{"no column found for name: " + std::string(name)};
}

}  // namespace ornifen::models
