// Reading records from parsed JSON values, following one rule set for every record: an
// object is read member by member in ascending key order (unknown keys skipped, a repeated
// field refused, the first missing required field named afterwards), an array holds one
// element per field in declaration order. Each record describes its fields in one small
// table; the failure texts are the ones the page receives after the argument prefix.
// Used by the record modules under src/crud/models and by the command argument readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/result.h"

namespace ornifen::models {

using Json = nlohmann::json;

// The fixed short names of the integer types in failure texts.
inline constexpr std::string_view int32_type_name = "i32";
inline constexpr std::string_view int64_type_name = "i64";

// How a value met in the input is described in a failure text: null, boolean `true`,
// integer `1`, floating point `1.0`, string "x", sequence, map.
std::string describe_json_value(const Json& value);

// "invalid type: <found>, expected <expected>"
Error invalid_type(const Json& found, std::string_view expected);

// Integers of either width; the value must be a JSON integer within the type's range.
Result<std::int32_t> read_int32(const Json& value);
Result<std::int64_t> read_int64(const Json& value);

// Field conversions, chosen by the field's type.
Result<void> read_value(const Json& value, std::int32_t& field);
Result<void> read_value(const Json& value, std::optional<std::int32_t>& field);
Result<void> read_value(const Json& value, std::string& field);
Result<void> read_value(const Json& value, std::optional<std::string>& field);
Result<void> read_value(const Json& value, bool& field);

template <class Record>
struct JsonField {
  std::string_view name;
  bool optional;  // may be missing; null or missing both give absent
  Result<void> (*read)(const Json& value, Record& record);
};

template <class Record>
struct JsonRecordForm {
  std::string_view expected;     // "struct Note"
  std::string_view length_text;  // "struct Note with 9 elements"
  std::span<const JsonField<Record>> fields;
};

namespace detail {
template <class T>
struct member_pointer;
template <class Record, class Member>
struct member_pointer<Member Record::*> {
  using record = Record;
  using member = Member;
};
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

Error duplicate_field(std::string_view name);
Error missing_field(std::string_view name);
Error too_short(std::size_t length, std::string_view length_text);
Error too_long(std::size_t length);
}  // namespace detail

// One row of a record's field table: json_field<&Note::title>("title").
template <auto Member>
constexpr JsonField<typename detail::member_pointer<decltype(Member)>::record> json_field(
    std::string_view name) {
  using Pointer = detail::member_pointer<decltype(Member)>;
  return {name, detail::is_optional<typename Pointer::member>,
          [](const Json& value, typename Pointer::record& record) -> Result<void> {
            return read_value(value, record.*Member);
          }};
}

template <class Record>
Result<Record> read_json_object(const Json& object, const JsonRecordForm<Record>& form) {
  if (!object.is_object()) return invalid_type(object, form.expected);
  Record record{};
  constexpr std::size_t max_fields = 16;
  bool given[max_fields] = {};
  // A parsed object keeps its members in ascending byte order of their keys.
  for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
    for (std::size_t i = 0; i < form.fields.size() && i < max_fields; ++i) {
      const auto& field = form.fields[i];
      if (field.name != key) continue;
      if (given[i]) return detail::duplicate_field(field.name);
      given[i] = true;
      if (auto read = field.read(value, record); !read) return read.error();
      break;
    }
  }
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (!given[i] && !form.fields[i].optional) return detail::missing_field(form.fields[i].name);
  }
  return record;
}

template <class Record>
Result<Record> read_json_array(const Json& array, const JsonRecordForm<Record>& form) {
  if (!array.is_array()) return invalid_type(array, form.expected);
  Record record{};
  const auto& elements = array.get_ref<const Json::array_t&>();
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    if (i >= elements.size()) return detail::too_short(elements.size(), form.length_text);
    if (auto read = form.fields[i].read(elements[i], record); !read) return read.error();
  }
  if (elements.size() > form.fields.size()) return detail::too_long(elements.size());
  return record;
}

// A record from any JSON value: an object or its array form; any other kind is refused.
template <class Record>
Result<Record> read_json_record(const Json& value, const JsonRecordForm<Record>& form) {
  if (value.is_object()) return read_json_object(value, form);
  if (value.is_array()) return read_json_array(value, form);
  return invalid_type(value, form.expected);
}

}  // namespace ornifen::models
