/*
 * Writes JSON text into a string owned by the caller. append_json_string quotes and escapes one
 * text, and JsonObjectWriter::member writes the separating comma and the quoted name; each typed
 * method then appends its value to the string that member returns.
 */
#include "crud/models/json_writing.h"

namespace ornifen::models {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    // The byte is read as unsigned so that UTF-8 bytes of 0x80 and above are not taken for control
    // characters and pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += hex_digits[byte >> 4];
          out += hex_digits[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string& JsonObjectWriter::member(std::string_view name) {
  // first_ keeps the comma off the first member, which gives {"a":1,"b":2}.
  if (!first_) out_ += ',';
  first_ = false;
  append_json_string(out_, name);
  out_ += ':';
  return out_;
}

void JsonObjectWriter::integer(std::string_view name, std::int64_t value) {
  member(name) += std::to_string(value);
}

void JsonObjectWriter::optional_integer(std::string_view name,
                                        const std::optional<std::int32_t>& value) {
  member(name) += value ? std::to_string(*value) : "null";
}

void JsonObjectWriter::boolean(std::string_view name, bool value) {
  member(name) += value ? "true" : "false";
}

void JsonObjectWriter::text(std::string_view name, std::string_view value) {
  append_json_string(member(name), value);
}

void JsonObjectWriter::optional_text(std::string_view name,
                                     const std::optional<std::string>& value) {
  if (value) {
    append_json_string(member(name), *value);
  } else {
    member(name) += "null";
  }
}

}  // namespace ornifen::models
