// Reading field values from parsed JSON values, with the failure texts that the page receives
// after the argument prefix; the record readers built on them are in record_forms.h.
// Used by the record modules under src/crud/models and by the command argument readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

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

// The most fields a record may have: the reader marks the fields met in a table of this size.
inline constexpr std::size_t max_record_fields = 16;

// The failure texts of reading a record: "duplicate field `id`", "missing field `title`",
// "invalid length 3, expected struct Note with 9 elements", "invalid length 10, expected fewer
// elements in array".
Error duplicate_field(std::string_view name);
Error missing_field(std::string_view name);
Error too_short_array(std::size_t length, std::string_view length_text);
Error too_long_array(std::size_t length);

}  // namespace ornifen::models
