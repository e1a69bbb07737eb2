// libFuzzer target: any note text through the card extraction (Markdown, then TOML). The
// extraction must return cards or its error text, never crash or touch memory it does not own.
// A card's text may be longer than the note: Markdown turns each NUL byte into U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crud/models/session/card_extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view markdown(reinterpret_cast<const char*>(data), size);
  (void)ornifen::models::extract_cards(markdown);
  return 0;
}
