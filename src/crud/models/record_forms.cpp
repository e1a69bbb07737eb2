#include "crud/models/record_forms.h"

#include <charconv>

#include "common/debug_text.h"

namespace ornifen::models {
namespace {

void append_integer(std::string& out, std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// A present optional value: "Some(", the value on a line of its own four spaces deeper and
// followed by ",", then ")" at the field's indentation.
template <class WriteValue>
void write_some(std::string& out, int indent, WriteValue write_value) {
  out += "Some(\n";
  out.append(static_cast<std::size_t>(indent) + 4, ' ');
  write_value();
  out += ",\n";
  out.append(static_cast<std::size_t>(indent), ' ');
  out += ')';
}

}  // namespace

void write_json_value(std::string& out, std::int32_t value, MemberOrder) {
  append_integer(out, value);
}

void write_json_value(std::string& out, const std::optional<std::int32_t>& value, MemberOrder) {
  if (value) {
    append_integer(out, *value);
  } else {
    out += "null";
  }
}

void write_json_value(std::string& out, const std::string& value, MemberOrder) {
  append_json_string(out, value);
}

void write_json_value(std::string& out, const std::optional<std::string>& value, MemberOrder) {
  if (value) {
    append_json_string(out, *value);
  } else {
    out += "null";
  }
}

void write_json_value(std::string& out, bool value, MemberOrder) {
  out += value ? "true" : "false";
}

void write_debug_value(std::string& out, std::int32_t value, int) { append_integer(out, value); }

void write_debug_value(std::string& out, const std::optional<std::int32_t>& value, int indent) {
  if (value) {
    write_some(out, indent, [&] { append_integer(out, *value); });
  } else {
    out += "None";
  }
}

void write_debug_value(std::string& out, const std::string& value, int) {
  append_debug_quoted(out, value);
}

void write_debug_value(std::string& out, const std::optional<std::string>& value, int indent) {
  if (value) {
    write_some(out, indent, [&] { append_debug_quoted(out, *value); });
  } else {
    out += "None";
  }
}

void write_debug_value(std::string& out, bool value, int) { out += value ? "true" : "false"; }

namespace detail {

std::string expected_record(std::string_view type_name) {
  return "struct " + std::string(type_name);
}

std::string record_length(std::string_view type_name, std::size_t count) {
  return "struct " + std::string(type_name) + " with " + std::to_string(count) + " elements";
}

}  // namespace detail
}  // namespace ornifen::models
