#include "bridge/call_json.h"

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
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace ornifen::bridge
