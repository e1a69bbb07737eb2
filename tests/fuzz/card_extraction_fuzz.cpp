// libFuzzer target: any note text through the card extraction (Markdown, then TOML). The
// extraction must return cards or its error text, never crash or touch memory it does not own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crud/models/session/card_extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view markdown(reinterpret_cast<const char*>(data), size);
  auto cards = ornifen::models::extract_cards(markdown);
  if (cards) {
    for (const auto& card : *cards) {
      if (card.title.size() > size) __builtin_trap();  // a card's text comes from the note
    }
  }
  return 0;
}
