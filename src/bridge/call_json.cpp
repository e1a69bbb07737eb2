#include "bridge/call_json.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "common/utf8_sequence.h"
#include "platform/large_pages.h"

namespace ornifen::bridge {
namespace {

// The position of the quote that ends the string whose text begins at `from`, or npos. A quote
// is escaped when an odd number of back slashes stands right before it. The quotes are found
// by memchr: a string may be tens of megabytes (a long note), and a search for either of two
// characters would look each one up in turn.
std::size_t closing_quote(std::string_view text, std::size_t from) {
  for (std::size_t quote = text.find('"', from); quote != std::string_view::npos;
       quote = text.find('"', quote + 1)) {
    std::size_t back_slashes = 0;
    while (quote - back_slashes > from && text[quote - back_slashes - 1] == '\\') ++back_slashes;
    if (back_slashes % 2 == 0) return quote;
  }
  return std::string_view::npos;
}

// A string from this long on is read into large pages: the fresh memory of a long note's text
// costs more in page faults than copying it.
constexpr std::size_t kLargeString = std::size_t{1} << 20;

// Room in `out` for `size` bytes, in large pages when it is long.
void make_room(std::string& out, std::size_t size) {
  out.reserve(size);
  if (size >= kLargeString) platform::prefer_large_pages(out.data(), out.capacity());
}

constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// For eight bytes at `bytes`: 0 when all are printable ASCII other than '"' and '\\', the
// bytes that stand in a string as they are; else the lowest set bit marks the first that is
// not. All are tested at once: a byte below n shows in (word - n in every byte) & ~word as a
// set top bit (a borrow may set bits above it, never below), and a byte equal to c is one
// below 1 after xor with c.
std::uint64_t special_bytes(const char* bytes) {
  static_assert(std::endian::native == std::endian::little, "bytes are read as a little word");
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const auto any_below = [](std::uint64_t w, std::uint64_t n) {
    return (w - kEachByte * n) & ~w & kHighBits;
  };
  return (word & kHighBits) | any_below(word, 0x20) | any_below(word ^ (kEachByte * '"'), 1) |
         any_below(word ^ (kEachByte * '\\'), 1);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the whole of [first, last) reads as a `Number` in its range.
template <class Number>
bool read_whole(const char* first, const char* last, Number& value) {
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last;
}

// Reads JSON as nlohmann's strict parser does and builds the same value (a repeated key keeps
// its last value), without its lexer: that copies each character of a string on its own, and
// a call that stores a long note carries a text of tens of megabytes. Here a string is scanned
// eight bytes at a time, and its runs between escapes are copied whole, straight from the
// call's text into the value.
class CallReader {
 public:
  explicit CallReader(std::string_view text) : text_(text) {}

  std::optional<Json> read() {
    // A byte order mark may open the text, as the library's parser allows.
    if (!text_.empty() && static_cast<unsigned char>(text_[0]) == 0xEF) {
      if (!text_.starts_with("\xEF\xBB\xBF")) return std::nullopt;
      at_ = 3;
    }
    Json root;
    if (!read_values(root)) return std::nullopt;
    skip_white_space();
    // The library's parser takes a NUL byte for the end of the text.
    if (at_ < text_.size() && text_[at_] != '\0') return std::nullopt;
    return root;
  }

 private:
  // Reads the value at the current position into `root`, with the arrays and objects it holds:
  // the containers being filled are kept on a list of their own rather than on the stack.
  bool read_values(Json& root) {
    std::vector<Json*> open;  // the arrays and objects being filled, outermost first
    Json* target = &root;
    for (;;) {
      skip_white_space();
      if (at_ >= text_.size()) return false;
      const char c = text_[at_];
      if (c == '{' || c == '[') {
        ++at_;
        const bool object = c == '{';
        *target = object ? Json::object() : Json::array();
        skip_white_space();
        if (at_ < text_.size() && text_[at_] == (object ? '}' : ']')) {
          ++at_;  // empty, and so complete
        } else {
          open.push_back(target);
          target = object ? member_slot(*target) : &target->emplace_back();
          if (target == nullptr) return false;
          continue;
        }
      } else if (!read_scalar(*target)) {
        return false;
      }
      // After a value: the next member or element of the innermost open container, or its end
      // and then the same for the container around it.
      for (;;) {
        if (open.empty()) return true;
        skip_white_space();
        if (at_ >= text_.size()) return false;
        const char next = text_[at_++];
        Json& container = *open.back();
        if (next == ',') {
          target = container.is_object() ? member_slot(container) : &container.emplace_back();
          if (target == nullptr) return false;
          break;
        }
        if (next != (container.is_object() ? '}' : ']')) return false;
        open.pop_back();
      }
    }
  }

  // Reads a member's key and the colon after it; the member's value goes to the slot returned.
  Json* member_slot(Json& object) {
    skip_white_space();
    if (at_ >= text_.size() || text_[at_] != '"') return nullptr;
    ++at_;
    std::string key;
    if (!read_string(key)) return nullptr;
    skip_white_space();
    if (at_ >= text_.size() || text_[at_] != ':') return nullptr;
    ++at_;
    return &object[key];
  }

  bool read_scalar(Json& into) {
    const char c = text_[at_];
    if (c == '"') {
      ++at_;
      std::string text;
      if (!read_string(text)) return false;
      into = std::move(text);
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return read_number(into);
    const auto literal = [&](std::string_view word, Json value) {
      if (text_.substr(at_, word.size()) != word) return false;
      at_ += word.size();
      into = std::move(value);
      return true;
    };
    switch (c) {
      case 't':
        return literal("true", true);
      case 'f':
        return literal("false", false);
      case 'n':
        return literal("null", nullptr);
      default:
        return false;
    }
  }

  // A string's text after its opening quote, into `out`; the position ends after the closing
  // quote. Raw control characters, ill-formed UTF-8, unknown escapes and unpaired surrogates
  // are refused, as the library's parser refuses them.
  bool read_string(std::string& out) {
    const std::size_t start = at_;
    std::size_t run = start;  // the bytes from here on are not in `out` yet
    bool escaped = false;
    const std::size_t size = text_.size();
    const char* bytes = text_.data();
    for (;;) {
      while (at_ + 8 <= size) {
        const std::uint64_t special = special_bytes(bytes + at_);
        if (special != 0) {
          at_ += static_cast<std::size_t>(std::countr_zero(special)) / 8;
          break;
        }
        at_ += 8;
      }
      if (at_ >= size) return false;
      const auto c = static_cast<unsigned char>(bytes[at_]);
      if (c == '"') break;
      if (c >= 0x20 && c < 0x80 && c != '\\') {
        ++at_;
        continue;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!skip_utf8_sequence(c)) return false;
        continue;
      }
      // An escape: what came before it goes into `out` whole, with room made once for the
      // rest of the string, which is never longer decoded than as written.
      if (!escaped) {
        const std::size_t end = closing_quote(text_, at_);
        if (end == std::string_view::npos) return false;
        out.clear();
        make_room(out, end - start);
        escaped = true;
      }
      out.append(bytes + run, at_ - run);
      if (!read_escape(out)) return false;
      run = at_;
    }
    if (escaped) {
      out.append(bytes + run, at_ - run);
    } else {
      out.clear();
      make_room(out, at_ - start);
      out.append(bytes + start, at_ - start);
    }
    ++at_;
    return true;
  }

  bool skip_utf8_sequence(unsigned char lead_byte) {
    const Utf8Lead lead = utf8_lead(lead_byte);
    if (lead.length < 2 || at_ + lead.length > text_.size()) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[at_ + i]); };
    if (byte(1) < lead.second_low || byte(1) > lead.second_high) return false;
    for (std::size_t i = 2; i < lead.length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return false;
    }
    at_ += lead.length;
    return true;
  }

  // The escape at the current back slash, decoded onto `out`.
  bool read_escape(std::string& out) {
    if (at_ + 1 >= text_.size()) return false;
    const char kind = text_[at_ + 1];
    at_ += 2;
    switch (kind) {
      case '"':
      case '\\':
      case '/':
        out += kind;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const int first = read_hex4();
    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return false;
    if (first < 0xD800 || first > 0xDBFF) {
      append_code_point(out, static_cast<std::uint32_t>(first));
      return true;
    }
    // A high surrogate must be followed by the escape of a low one.
    if (text_.substr(at_, 2) != "\\u") return false;
    at_ += 2;
    const int second = read_hex4();
    if (second < 0xDC00 || second > 0xDFFF) return false;
    append_code_point(out, 0x10000 + ((static_cast<std::uint32_t>(first) - 0xD800) << 10) +
                               (static_cast<std::uint32_t>(second) - 0xDC00));
    return true;
  }

  // Four hex digits at the current position, or -1.
  int read_hex4() {
    if (at_ + 4 > text_.size()) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_value(text_[at_ + i]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    at_ += 4;
    return value;
  }

  // A number in JSON's grammar. An integer is kept as a signed or unsigned one when it fits,
  // anything else as a double, as the library does.
  bool read_number(Json& into) {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    const bool negative = text_[at_] == '-';
    if (negative) ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (digits() == 0) {
      return false;
    }
    bool integral = true;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) return false;
      integral = false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) return false;
      integral = false;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (integral) {
      if (negative) {
        Json::number_integer_t value = 0;
        if (read_whole(first, last, value)) {
          into = value;
          return true;
        }
      } else {
        Json::number_unsigned_t value = 0;
        if (read_whole(first, last, value)) {
          into = value;
          return true;
        }
      }
    }
    Json::number_float_t value = 0;
    if (read_whole(first, last, value)) {
      into = value;
      return true;
    }
    // Beyond a double's range: the library's own reading of the number (it refuses one too
    // large and reads one too small as zero), rare enough that its cost does not matter.
    into = Json::parse(first, last, nullptr, false);
    return !into.is_discarded();
  }

  void skip_white_space() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool nesting_within_limit(std::string_view text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        i = closing_quote(text, i + 1);
        if (i >= text.size()) return true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxCallNesting) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

std::optional<Json> parse_call_json(std::string_view text) {
  if (!nesting_within_limit(text)) return std::nullopt;
  return CallReader(text).read();
}

}  // namespace ornifen::bridge
