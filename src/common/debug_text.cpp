#include "common/debug_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace ornifen {
namespace {

struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

#include "common/debug_escape_table.inc"

bool is_escaped_non_ascii(std::uint32_t code_point) {
  auto range = std::upper_bound(
      std::begin(debug_escape_ranges), std::end(debug_escape_ranges), code_point,
      [](std::uint32_t value, const CodePointRange& candidate) { return value < candidate.first; });
  if (range == std::begin(debug_escape_ranges)) return false;
  --range;
  return code_point <= range->last;
}

void append_hex_escape(std::string& out, const char* format, std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value));
  out += buffer;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is not one.
std::size_t sequence_length(std::string_view text, std::uint32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2, code_point = first & 0x1F, minimum = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, code_point = first & 0x0F, minimum = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, code_point = first & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view utf8_text) {
  out.reserve(out.size() + utf8_text.size() + 2);
  out += '"';
  std::size_t index = 0;
  std::size_t run = 0;  // start of the bytes not yet copied, which stand as they are
  while (index < utf8_text.size()) {
    const auto c = static_cast<unsigned char>(utf8_text[index]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      ++index;
      continue;
    }
    out.append(utf8_text.substr(run, index - run));
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\0':
          out += "\\0";
          break;
        default:
          append_hex_escape(out, "\\u{%x}", c);
      }
      ++index;
      run = index;
      continue;
    }
    std::uint32_t code_point = 0;
    const std::size_t length = sequence_length(utf8_text.substr(index), code_point);
    if (length == 0) {
      // Not UTF-8: show the byte itself rather than pass it on.
      append_hex_escape(out, "\\x%02x", c);
      ++index;
      run = index;
      continue;
    }
    if (is_escaped_non_ascii(code_point)) {
      append_hex_escape(out, "\\u{%x}", code_point);
      index += length;
      run = index;
    } else {
      // Stands as it is: a new run starts with it.
      run = index;
      index += length;
    }
  }
  out.append(utf8_text.substr(run));
  out += '"';
}

std::string debug_quoted(std::string_view utf8_text) {
  std::string out;
  append_debug_quoted(out, utf8_text);
  return out;
}

}  // namespace ornifen
