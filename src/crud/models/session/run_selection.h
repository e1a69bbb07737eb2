// The spacing rule of a study run: which of a session's cards are due in the run, which go
// into its bag, and which due cards are postponed because the bag is full. Pure; used by
// start_study_session and finish_study_session.
#pragma once

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "crud/models/session/card.h"

namespace ornifen::models {

struct RunCards {
  std::vector<Card> cards;  // all cards, postponed ones with their session_count raised by one
  std::vector<Card> bag;
};

// Picks the bag of run `run_number` (at most `bag_size` cards, a negative size sets no limit):
// first the cards due by the spacing rule, then new cards; a full bag postpones a due card to
// the next run; an empty bag becomes the whole deck. Fails on a card whose learn_status names
// no status.
Result<RunCards> select_run_cards(std::vector<Card> cards, std::int32_t run_number,
                                  std::int32_t bag_size);

// The cards of `cards` that a run of `run_number` postponed and that are not in `bag`: cards
// due in the following run by their (raised) session_count.
std::vector<Card> postponed_cards(const std::vector<Card>& cards, const std::vector<Card>& bag,
                                  std::int32_t run_number);

// 32-bit addition that wraps around instead of overflowing.
constexpr std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace ornifen::models
