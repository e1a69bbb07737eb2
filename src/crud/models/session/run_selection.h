// The spacing rule of a study run: which of a session's cards are due in the run, which go
// into its bag, and which due cards are postponed because the bag is full. Pure; used by
// start_study_session and finish_study_session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/result.h"
#include "crud/models/session/card.h"

namespace ornifen::models {

// Picks the bag of run `run_number` while the session's cards go by once, in query order,
// so that no card has to be kept for the choice. The bag holds at most `bag_size` cards (a
// negative size sets no limit): first the cards due by the spacing rule, in the order they
// came, then the new cards that are not due, in the order they came. A due card that finds
// the bag full is postponed to the next run. When no card goes into the bag, the bag is the
// whole deck, postponed cards included.
class RunSelection {
 public:
  enum class Place {
    none,       // not due, and not wanted as a new card
    bag,        // due, and in the bag
    postponed,  // due without room: the run's copy of the card has its session_count raised
    spare,      // a new card that the bag takes if the due cards leave room for it
  };

  RunSelection(std::int32_t run_number, std::int32_t bag_size);

  // The next card's place, from its learn_status and session_count as stored. Fails on a
  // learn_status that names no status.
  Result<Place> place(const Card& card);

  // How many of the spare cards, first ones first, follow the due cards into the bag.
  std::size_t spares_in_bag() const;
  // No card went into the bag, so the bag is the whole deck.
  bool bag_is_deck() const { return due_in_bag_ + spares_in_bag() == 0; }

 private:
  std::int32_t run_number_;
  std::size_t limit_;
  std::size_t due_in_bag_ = 0;
  std::size_t spares_ = 0;
};

// The cards of `cards` that a run of `run_number` postponed and that are not in `bag`: cards
// due in the following run by their (raised) session_count.
std::vector<Card> postponed_cards(const std::vector<Card>& cards, const std::vector<Card>& bag,
                                  std::int32_t run_number);

// 32-bit addition that wraps around instead of overflowing.
constexpr std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace ornifen::models
