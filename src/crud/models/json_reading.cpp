/*
 * Converts parsed JSON values into record fields and builds the failure texts. The read_value
 * overloads check each value's kind, integers go through read_integer's range checks, and every
 * kind mismatch is described through describe_json_value and invalid_type. describe_double gives
 * floating values a plain decimal text, and the length and field errors are plain text builders
 * for the record readers.
 */
#include "crud/models/json_reading.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/debug_text.h"

namespace ornifen::models {
namespace {

// The shortest digits that read back as the same double, written out in plain decimal
// notation (never with an exponent); a whole number keeps ".0".
std::string describe_double(double number) {
  // NaN and the infinities have no digits to rework, so they get fixed words.
  if (!std::isfinite(number)) {
    if (std::isnan(number)) return "NaN";
    return number < 0 ? "-inf" : "inf";
  }
  char buffer[64];
  // Scientific form with no precision gives the shortest digits that read back: 1234.5 becomes
  // "1.2345e+03".
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  if (error != std::errc()) return "NaN";
  std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));

  std::string sign;
  if (!scientific.empty() && scientific.front() == '-') {
    sign = "-";
    scientific.remove_prefix(1);
  }
  const auto e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  // Skips a '+' before the exponent; for "1.2345e+03" the exponent is 3.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                  scientific.data() + scientific.size(), exponent);

  // The value is 0.d1d2d3... times ten to the power (exponent + 1).
  const int point = exponent + 1;
  std::string text;
  // 1234.5 has digits "12345" and point 4, giving "1234.5"; 0.001 has digits "1" and point -2,
  // giving "0.001"; 1e20 has point 21 and is padded to "100000000000000000000.0".
  if (point <= 0) {
    text = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    text = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    text = digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  }
  return sign + text;
}

template <class Integer>
Result<Integer> read_integer(const Json& value, std::string_view type_name) {
  // The failure text shows the whole integer that was read: 3000000000 for i32 gives "invalid
  // value: integer `3000000000`, expected i32".
  auto out_of_range = [&](const std::string& digits) {
    return Error{"invalid value: integer `" + digits + "`, expected " + std::string(type_name)};
  };
  // An unsigned JSON number cannot be below any minimum, so only the maximum is checked; floats
  // such as 1.0 and non-numbers fall through to invalid_type.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) {
      return out_of_range(std::to_string(number));
    }
    return static_cast<Integer>(number);
  }
  // Signed values are checked against both bounds of Integer: -2147483649 fails for i32.
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<Integer>::min() ||
        number > std::numeric_limits<Integer>::max()) {
      return out_of_range(std::to_string(number));
    }
    return static_cast<Integer>(number);
  }
  return invalid_type(value, type_name);
}

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + describe_double(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    // A discarded value falls through to the final "unit value" text.
    case Json::value_t::discarded:
      break;
  }
  return "unit value";
}

Error invalid_type(const Json& found, std::string_view expected) {
  return Error{"invalid type: " + describe_json_value(found) + ", expected " +
               std::string(expected)};
}

Result<std::int32_t> read_int32(const Json& value) {
  return read_integer<std::int32_t>(value, int32_type_name);
}

Result<std::int64_t> read_int64(const Json& value) {
  return read_integer<std::int64_t>(value, int64_type_name);
}

Result<void> read_value(const Json& value, std::int32_t& field) {
  auto number = read_int32(value);
  // On failure the field keeps its old value and the error is passed up.
  if (!number) return std::move(number).error();
  field = *number;
  return {};
}

Result<void> read_value(const Json& value, std::optional<std::int32_t>& field) {
  // JSON null clears an optional field instead of failing; any other value must read as it would
  // for the plain type.
  if (value.is_null()) {
    field.reset();
    return {};
  }
  auto number = read_int32(value);
  if (!number) return std::move(number).error();
  field = *number;
  return {};
}

Result<void> read_value(const Json& value, std::string& field) {
  if (!value.is_string()) return invalid_type(value, "a string");
  field = value.get_ref<const std::string&>();
  return {};
}

Result<void> read_value(const Json& value, std::optional<std::string>& field) {
  if (value.is_null()) {
    field.reset();
    return {};
  }
  if (!value.is_string()) return invalid_type(value, "a string");
  field = value.get_ref<const std::string&>();
  return {};
}

Result<void> read_value(const Json& value, bool& field) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  field = value.get<bool>();
  return {};
}

Error duplicate_field(std::string_view name) {
  return Error{"duplicate field `" + std::string(name) + "`"};
}

Error missing_field(std::string_view name) {
  return Error{"missing field `" + std::string(name) + "`"};
}

Error too_short_array(std::size_t length, std::string_view length_text) {
  return Error{"invalid length " + std::to_string(length) + ", expected " +
               std::string(length_text)};
}

// Only the actual length appears here; the expected count is not named.
Error too_long_array(std::size_t length) {
  return Error{"invalid length " + std::to_string(length) + ", expected fewer elements in array"};
}

}  // namespace ornifen::models
