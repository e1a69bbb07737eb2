#include "bridge/call_json.h"

namespace ornifen::bridge {

bool nesting_within_limit(std::string_view text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        // Skip to the closing quote; an escaped character is never a quote that ends it.
        for (i = text.find_first_of("\"\\", i + 1); i < text.size() && text[i] == '\\';
             i = text.find_first_of("\"\\", i + 2)) {
        }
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
