#include "assets/utf8_text.h"

namespace ornifen::assets {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or 0 with `subpart` set to the length of
// the ill-formed prefix to replace.
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& subpart) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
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
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= bytes.size()) return 0;
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
    subpart = k + 1;
  }
  return length;
}

}  // namespace

std::string to_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t subpart = 0;
    const std::size_t length = sequence_length(bytes, at, subpart);
    if (length == 0) {
      text += kReplacement;
      at += subpart;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

}  // namespace ornifen::assets
