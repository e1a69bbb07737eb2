/*
 * Decodes numeric Markdown character references and replaces NUL, surrogates and out-of-range
 * values with U+FFFD before writing UTF-8.
 */
#include "crud/models/session/character_references.h"

#include "common/utf8_sequence.h"

namespace ornifen::models {

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point == 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = 0xFFFD;
  }
  append_code_point(out, code_point);
}

void append_character_reference(std::string& out, std::string_view reference) {
  // Anything shorter than "&#" plus a digit and the closing character, and every named reference,
  // is copied unchanged.
  if (reference.size() < 4 || reference[1] != '#') {
    out += reference;
    return;
  }
  const bool hex = reference[2] == 'x' || reference[2] == 'X';
  std::uint32_t code_point = 0;
  // The last character, the closing ';', is never read as a digit.
  for (std::size_t i = hex ? 3 : 2; i + 1 < reference.size(); ++i) {
    const char c = reference[i];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      // A non-digit anywhere copies the whole reference unchanged.
      out += reference;
      return;
    }
    code_point = code_point * (hex ? 16 : 10) + digit;
    // Pinning the value at 0x110000 keeps later digits from wrapping it back into range; the value
    // still ends as U+FFFD.
    if (code_point > 0x10FFFF) code_point = 0x110000;  // stays out of range, no overflow
  }
  append_utf8(out, code_point);
}

}  // namespace ornifen::models
