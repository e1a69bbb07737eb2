/*
 * Classifies the UTF-8 sequence at one position and encodes a code point as UTF-8.
 * utf8_sequence_at takes the length and the second byte's range from utf8_lead, then checks each
 * later byte in turn, counting how many pass before the first failure.
 */
#include "common/utf8_sequence.h"

namespace ornifen {

Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at) {
  const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(bytes[at]));
  Utf8Sequence sequence;
  sequence.valid_prefix = 1;
  // An ASCII byte is a sequence of one; a byte that cannot begin one leaves length 0 with
  // valid_prefix 1.
  if (lead.length <= 1) {
    sequence.length = lead.length;
    return sequence;
  }
  const std::size_t length = lead.length;
  unsigned char low = lead.second_low, high = lead.second_high;
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) {
      sequence.cut_short = true;
      return sequence;
    }
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    // Only the first check uses the lead's narrower range. For E0 80, 0x80 < 0xA0 fails at k=1, so
    // valid_prefix stays 1.
    if (next < low || next > high) return sequence;
    low = 0x80;
    high = 0xBF;
    sequence.valid_prefix = k + 1;
  }
  sequence.length = length;
  return sequence;
}

void append_code_point(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    // Example U+1F600 gives F0 9F 98 80.
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace ornifen
