// extract_cards: the flash cards written in a note's Markdown, as the list of RawCard in note
// order. Cards stand in fenced code blocks whose info string is exactly "toml", each holding
// a TOML document of [[card]] tables. Pure apart from its progress lines (standard output)
// and debug traces (standard error). Used by create_study_session.
#pragma once

#include <string_view>
#include <vector>

#include "common/result.h"
#include "crud/models/session/raw_card.h"

namespace ornifen::models {

// Fails with "Failed to parse TOML: " and the TOML error report when a card block cannot be
// read; no cards are returned then, not even those of earlier blocks.
Result<std::vector<RawCard>> extract_cards(std::string_view markdown);
// The same, appending the cards to `cards`, so that a caller that extracts often can keep the
// list's room from one call to the next; on failure nothing is appended.
Result<void> extract_cards_into(std::string_view markdown, std::vector<RawCard>& cards);

}  // namespace ornifen::models
