#include "crud/models/session/raw_card.h"

#include <array>
#include <cstring>
#include <string_view>

#include "common/debug_text.h"

namespace ornifen::models {
namespace {

constexpr std::string_view kOpening = "RawCard {\n";
constexpr std::string_view kFieldEnd = ",\n";
constexpr std::array<std::string_view, 4> kFieldNames = {
    "title: ", "hint: ", "description: ", "example: "};

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_blanks(char* at, std::size_t count) {
  std::memset(at, ' ', count);
  return at + count;
}

}  // namespace

void append_raw_card_debug(std::string& out, const RawCard& card, std::size_t indent) {
  // Written for every card of a note, twice (in the parsed document and for the card itself):
  // its size is counted first, so that the form goes into room made once.
  const std::array<const std::string*, 4> fields = {&card.title, &card.hint, &card.description,
                                                    &card.example};
  std::array<std::size_t, 4> quoted_sizes;
  std::size_t size = kOpening.size() + indent + 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    quoted_sizes[i] = debug_quoted_size(*fields[i]);
    size += indent + 4 + kFieldNames[i].size() + quoted_sizes[i] + kFieldEnd.size();
  }
  const std::size_t start = out.size();
  out.resize(start + size);
  char* at = put(out.data() + start, kOpening);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    at = put(put_blanks(at, indent + 4), kFieldNames[i]);
    at = put(write_debug_quoted(at, *fields[i]), kFieldEnd);
  }
  *put_blanks(at, indent) = '}';
}

std::string raw_card_debug(const RawCard& card, std::size_t indent) {
  std::string out;
  append_raw_card_debug(out, card, indent);
  return out;
}

}  // namespace ornifen::models
