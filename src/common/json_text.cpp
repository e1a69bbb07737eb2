#include "common/json_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "common/utf8_sequence.h"

namespace ornifen {
namespace {

// For each byte: 0 when it stands as it is, else the letter of its short escape, or 'u'.
constexpr std::array<char, 256> escape_table = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['"'] = '"';
  table['\\'] = '\\';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  return table;
}();

bool all_ascii(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// Whether any of eight bytes needs an escape (below U+0020, '"' or '\\'), tested all at
// once: a byte below n shows in (word - n in every byte) & ~word, whose top bit of some byte is
// set exactly when such a byte is there; a byte equal to c is one below 1 after xor with c.
bool any_escaped(const char* bytes) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t tops = 0x8080808080808080ull;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const auto any_below = [](std::uint64_t w, std::uint64_t n) {
    return (w - ones * n) & ~w & tops;
  };
  return (any_below(word, 0x20) | any_below(word ^ (ones * '"'), 1) |
          any_below(word ^ (ones * '\\'), 1)) != 0;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  append_json_escaped(out, text);
  out += '"';
}

void append_json_escaped(std::string& out, std::string_view text) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  // The text is escaped piece by piece into a buffer on the stack and each piece appended
  // once: a text of JSON holds an escape every few bytes, and appending each one on its own
  // costs more than the escaping.
  constexpr std::size_t piece = 4096;
  constexpr std::size_t longest_escape = 6;
  char escaped[piece * longest_escape];
  for (std::size_t from = 0; from < text.size(); from += piece) {
    const char* at = text.data() + from;
    const char* end = at + std::min(piece, text.size() - from);
    char* to = escaped;
    while (at != end) {
      // Eight bytes that need no escape are copied at once; otherwise the next eight (or what
      // is left) go byte by byte.
      const bool whole_word = end - at >= 8;
      if (whole_word && !any_escaped(at)) {
        std::memcpy(to, at, 8);
        to += 8;
        at += 8;
        continue;
      }
      const char* word_end = whole_word ? at + 8 : end;
      for (; at != word_end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        const char escape = escape_table[byte];
        if (escape == 0) {
          *to++ = static_cast<char>(byte);
          continue;
        }
        *to++ = '\\';
        *to++ = escape;
        if (escape == 'u') {
          *to++ = '0';
          *to++ = '0';
          *to++ = hex_digits[byte >> 4];
          *to++ = hex_digits[byte & 0xf];
        }
      }
    }
    out.append(escaped, static_cast<std::size_t>(to - escaped));
  }
}

bool is_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  std::size_t i = 0;
  while (i < length) {
    if (i + 8 <= length && all_ascii(bytes + i)) {
      i += 8;
      continue;
    }
    const Utf8Lead lead = utf8_lead(bytes[i]);
    const std::size_t width = lead.length;
    if (width == 0) return false;
    if (width == 1) {
      ++i;
      continue;
    }
    const unsigned char low = lead.second_low, high = lead.second_high;
    if (i + width > length) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < width; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += width;
  }
  return true;
}

}  // namespace ornifen
