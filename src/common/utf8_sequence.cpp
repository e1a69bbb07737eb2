#include "common/utf8_sequence.h"

namespace ornifen {

Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  Utf8Sequence sequence;
  sequence.valid_prefix = 1;
  if (lead < 0x80) {
    sequence.length = 1;
    return sequence;
  }
  std::size_t length = 0;
  // The second byte's range depends on the lead, which rules out overlong forms, surrogates
  // and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return sequence;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) {
      sequence.cut_short = true;
      return sequence;
    }
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if (next < low || next > high) return sequence;
    low = 0x80;
    high = 0xBF;
    sequence.valid_prefix = k + 1;
  }
  sequence.length = length;
  return sequence;
}

}  // namespace ornifen
