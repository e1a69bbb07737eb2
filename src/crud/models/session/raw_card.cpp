#include "crud/models/session/raw_card.h"

#include "common/debug_text.h"

namespace ornifen::models {

std::string raw_card_debug(const RawCard& card, std::size_t indent) {
  const std::string field_indent(indent + 4, ' ');
  std::string out = "RawCard {\n";
  auto field = [&](const char* name, const std::string& text) {
    out += field_indent;
    out += name;
    out += ": ";
    out += debug_quoted(text);
    out += ",\n";
  };
  field("title", card.title);
  field("hint", card.hint);
  field("description", card.description);
  field("example", card.example);
  out += std::string(indent, ' ');
  out += '}';
  return out;
}

}  // namespace ornifen::models
