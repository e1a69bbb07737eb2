#include "crud/models/session/raw_card.h"

#include "common/debug_text.h"

namespace ornifen::models {

void append_raw_card_debug(std::string& out, const RawCard& card, std::size_t indent) {
  out += "RawCard {\n";
  auto field = [&](const char* name, const std::string& text) {
    out.append(indent + 4, ' ');
    out += name;
    out += ": ";
    append_debug_quoted(out, text);
    out += ",\n";
  };
  field("title", card.title);
  field("hint", card.hint);
  field("description", card.description);
  field("example", card.example);
  out.append(indent, ' ');
  out += '}';
}

std::string raw_card_debug(const RawCard& card, std::size_t indent) {
  std::string out;
  append_raw_card_debug(out, card, indent);
  return out;
}

}  // namespace ornifen::models
