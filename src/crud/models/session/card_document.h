// Reads the TOML document of one card block: every top-level key must hold a list of cards
// (an array of tables, or an array of inline tables or of four-string arrays). A document
// that is no valid TOML or has another shape yields the positioned error report, e.g.
//   TOML parse error at line 1, column 1
//     |
//   1 | [card]
//     | ^^^^^^
//   invalid type: map, expected a sequence
// Used by the card extraction only; toml++ stays behind this interface.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "crud/models/session/raw_card.h"

namespace ornifen::models {

struct CardList {
  std::string key;
  std::vector<RawCard> cards;
};

// The document's keys with their cards, in the order in which the keys first appear.
using CardDocument = std::vector<CardList>;

// On failure the error text is the report, every line of it ended by "\n".
Result<CardDocument> read_card_document(std::string_view toml_text);

// The map debug form of the traces: "{", one line per key ("    \"key\": [...],"), "}".
std::string card_document_debug(const CardDocument& document);
void append_card_document_debug(std::string& out, const CardDocument& document);
// The same, with the cards of `entry` (one of the document's lists) written from `forms`, made
// from those cards.
void append_card_document_debug(std::string& out, const CardDocument& document,
                                const CardList& entry, const RawCardForms& forms);

}  // namespace ornifen::models
