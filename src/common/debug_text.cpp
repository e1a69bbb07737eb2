#include "common/debug_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace ornifen {
namespace {

struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

#include "common/debug_escape_table.inc"

// Code points below U+0800 (two-byte sequences, the letters of most European scripts) are
// looked up in a bit table made from the ranges; the rest are searched in the ranges.
constexpr std::uint32_t kTwoByteLimit = 0x800;
constexpr auto escaped_below_two_byte_limit = [] {
  std::array<std::uint64_t, kTwoByteLimit / 64> bits{};
  for (const CodePointRange& range : debug_escape_ranges) {
    for (std::uint32_t code_point = range.first;
         code_point <= range.last && code_point < kTwoByteLimit; ++code_point) {
      bits[code_point / 64] |= std::uint64_t{1} << (code_point % 64);
    }
  }
  return bits;
}();

bool is_escaped_non_ascii(std::uint32_t code_point) {
  if (code_point < kTwoByteLimit) {
    return (escaped_below_two_byte_limit[code_point / 64] >> (code_point % 64)) & 1;
  }
  auto range = std::upper_bound(
      std::begin(debug_escape_ranges), std::end(debug_escape_ranges), code_point,
      [](std::uint32_t value, const CodePointRange& candidate) { return value < candidate.first; });
  if (range == std::begin(debug_escape_ranges)) return false;
  --range;
  return code_point <= range->last;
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

constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of the lowest zero byte of `word` is set, with none below it (higher ones may be
// set wrongly: only the lowest counts).
std::uint64_t zero_byte_bits(std::uint64_t word) { return (word - kEachByte) & ~word & kHighBits; }

// For up to eight bytes at `bytes`: 0 when all are printable ASCII other than '"' and '\\',
// the bytes that the form copies as they are (most texts are made of such runs); else the
// lowest set bit marks the first byte that is not.
std::uint64_t first_special_byte_bit(const char* bytes, std::size_t count) {
  static_assert(std::endian::native == std::endian::little, "bytes are read as a little word");
  std::uint64_t word = ' ' * kEachByte;  // a short tail is padded with blanks, which stand
  if (count == sizeof word) {
    std::memcpy(&word, bytes, sizeof word);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      word &= ~(std::uint64_t{0xFF} << (8 * i));
      word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
  }
  const std::uint64_t control_or_high = ((word - 0x20 * kEachByte) | word) & kHighBits;
  return control_or_high | zero_byte_bits(word ^ (0x7F * kEachByte)) |
         zero_byte_bits(word ^ ('"' * kEachByte)) | zero_byte_bits(word ^ ('\\' * kEachByte));
}

// The form is made in two passes over the text, one that counts its bytes and one that writes
// them into room made once, so that a text is never appended piece by piece: `Counter` and
// `Writer` are the two ends that quote_into drives.
class Counter {
 public:
  void put(char) { ++size_; }
  void put(std::string_view text) { size_ += text.size(); }
  void put_hex_escape(std::string_view opening, std::uint32_t value, std::string_view closing,
                      int min_digits) {
    size_ += opening.size() + hex_digits(value, min_digits) + closing.size();
  }
  std::size_t size() const { return size_; }

  static int hex_digits(std::uint32_t value, int min_digits) {
    int digits = 1;
    while (value >> (4 * digits) != 0) ++digits;
    return std::max(digits, min_digits);
  }

 private:
  std::size_t size_ = 0;
};

class Writer {
 public:
  explicit Writer(char* at) : at_(at) {}
  void put(char c) { *at_++ = c; }
  void put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void put_hex_escape(std::string_view opening, std::uint32_t value, std::string_view closing,
                      int min_digits) {
    static constexpr char digits[] = "0123456789abcdef";
    put(opening);
    for (int shift = 4 * (Counter::hex_digits(value, min_digits) - 1); shift >= 0; shift -= 4) {
      put(digits[(value >> shift) & 0xF]);
    }
    put(closing);
  }
  char* end() const { return at_; }

 private:
  char* at_;
};

// The letter of the two-character escape of an ASCII byte, or 0 when it has none.
char short_escape(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    case '\0':
      return '0';
    default:
      return 0;
  }
}

template <class Sink>
void quote_into(Sink& sink, std::string_view utf8_text) {
  sink.put('"');
  std::size_t index = 0;
  std::size_t run = 0;  // start of the bytes not yet put, which stand as they are
  while (index < utf8_text.size()) {
    const std::size_t count = std::min<std::size_t>(8, utf8_text.size() - index);
    const std::uint64_t special = first_special_byte_bit(utf8_text.data() + index, count);
    if (special == 0) {
      index += count;
      continue;
    }
    index += static_cast<std::size_t>(std::countr_zero(special)) / 8;
    const auto c = static_cast<unsigned char>(utf8_text[index]);
    if (c >= 0x80) {
      std::uint32_t code_point = 0;
      const std::size_t length = sequence_length(utf8_text.substr(index), code_point);
      if (length != 0 && !is_escaped_non_ascii(code_point)) {
        index += length;  // stands as it is, within the run
        continue;
      }
      sink.put(utf8_text.substr(run, index - run));
      if (length == 0) {
        // Not UTF-8: show the byte itself rather than pass it on.
        sink.put_hex_escape("\\x", c, "", 2);
        ++index;
      } else {
        sink.put_hex_escape("\\u{", code_point, "}", 1);
        index += length;
      }
      run = index;
      continue;
    }
    sink.put(utf8_text.substr(run, index - run));
    if (const char escape = short_escape(c); escape != 0) {
      sink.put('\\');
      sink.put(escape);
    } else {
      sink.put_hex_escape("\\u{", c, "}", 1);
    }
    ++index;
    run = index;
  }
  sink.put(utf8_text.substr(run));
  sink.put('"');
}

// The third end: the form appended to a text through a buffer on the stack, so that a long
// text is quoted in one pass and no escape is appended piece by piece.
class Appender {
 public:
  explicit Appender(std::string& out) : out_(out) {}
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;
  ~Appender() { flush(); }
  void put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
  void put(std::string_view text) {
    if (text.size() > sizeof buffer_ - used_) {
      flush();
      // A long run of bytes that stand as they are goes straight on.
      if (text.size() > sizeof buffer_ / 2) {
        out_.append(text);
        return;
      }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put_hex_escape(std::string_view opening, std::uint32_t value, std::string_view closing,
                      int min_digits) {
    constexpr std::size_t longest = 16;  // \u{10ffff} and its like
    if (sizeof buffer_ - used_ < longest) flush();
    Writer writer(buffer_ + used_);
    writer.put_hex_escape(opening, value, closing, min_digits);
    used_ = static_cast<std::size_t>(writer.end() - buffer_);
  }

 private:
  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  std::string& out_;
  char buffer_[4096];
  std::size_t used_ = 0;
};

}  // namespace

std::size_t debug_quoted_size(std::string_view utf8_text) {
  Counter counter;
  quote_into(counter, utf8_text);
  return counter.size();
}

char* write_debug_quoted(char* at, std::string_view utf8_text) {
  Writer writer(at);
  quote_into(writer, utf8_text);
  return writer.end();
}

void append_debug_quoted(std::string& out, std::string_view utf8_text) {
  // A short text is written on the stack whole and appended once.
  constexpr std::size_t kShort = 256;
  if (utf8_text.size() < kShort) {
    char form[max_debug_quoted_size(kShort - 1)];
    out.append(form, static_cast<std::size_t>(write_debug_quoted(form, utf8_text) - form));
    return;
  }
  Appender appender(out);
  quote_into(appender, utf8_text);
}

std::string debug_quoted(std::string_view utf8_text) {
  std::string out;
  append_debug_quoted(out, utf8_text);
  return out;
}

}  // namespace ornifen
