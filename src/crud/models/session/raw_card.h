// RawCard: a flash card as the user writes it inside a note's TOML card block, before it is
// stored with a study session. Made by the card extraction, read by create_study_session.
#pragma once

#include <string>

namespace ornifen::models {

struct RawCard {
  std::string title;
  std::string hint;
  std::string description;
  std::string example;

  bool operator==(const RawCard&) const = default;
};

// The card's multi-line debug form as the traces print it. `indent` is the indentation of the
// line on which the card starts; the field lines stand four blanks deeper.
std::string raw_card_debug(const RawCard& card, std::size_t indent = 0);
void append_raw_card_debug(std::string& out, const RawCard& card, std::size_t indent = 0);

}  // namespace ornifen::models
