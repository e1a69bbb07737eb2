// The UTF-8 rule for one sequence: how long the well-formed sequence at a position is, or how
// much of it is ill-formed. Overlong forms, surrogates and code points above U+10FFFF are
// ill-formed. Used by the readers that replace or report ill-formed bytes (asset texts, table
// rows), through utf8_lead by the fast whole-text check is_utf8 in json_text.h and the reader
// of a call's JSON text, and for writing a code point by the readers that decode escapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ornifen {

struct Utf8Sequence {
  std::size_t length = 0;        // of the well-formed sequence, or 0 when it is ill-formed
  std::size_t valid_prefix = 0;  // when ill-formed: the bytes before the first one that fails
                                 // (at least 1: the lead byte counts)
  bool cut_short = false;        // when ill-formed: the text ends inside the sequence
};

// What a lead byte says of its sequence: its length (1 for ASCII, 0 for a byte that cannot
// begin one) and the range of the byte after it, which rules out overlong forms, surrogates
// and code points above U+10FFFF; any later byte is 0x80-0xBF. Inline, for the fast check too.
struct Utf8Lead {
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
};

constexpr Utf8Lead utf8_lead(unsigned char lead) {
  constexpr auto byte = [](unsigned value) { return static_cast<unsigned char>(value); };
  if (lead < 0x80) return {1};
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {3, byte(lead == 0xE0 ? 0xA0 : 0x80), byte(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {4, byte(lead == 0xF0 ? 0x90 : 0x80), byte(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

// The sequence that begins at `at` (< bytes.size()).
Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at);

// Appends the UTF-8 sequence of `code_point`, a Unicode scalar value (not a surrogate, at most
// U+10FFFF).
void append_code_point(std::string& out, std::uint32_t code_point);

}  // namespace ornifen
