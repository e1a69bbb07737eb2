#include "common/debug_text.h"

#include <cstdio>

namespace ornifen {

// TODO(records): full printable / grapheme-extend tables for non-ASCII characters.
std::string debug_quoted(std::string_view utf8_text) {
  std::string out = "\"";
  for (unsigned char c : utf8_text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace ornifen
