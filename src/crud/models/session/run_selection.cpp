#include "crud/models/session/run_selection.h"

#include <algorithm>
#include <string>

#include "common/debug_text.h"
#include "crud/models/session/learn_status.h"

namespace ornifen::models {
namespace {

bool is_due(std::int32_t session_count, LearnStatus status, std::int32_t run_number) {
  return wrapping_add(session_count, learn_status_weight(status)) == run_number;
}

}  // namespace

RunSelection::RunSelection(std::int32_t run_number, std::int32_t bag_size)
    : run_number_(run_number),
      limit_(bag_size < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(bag_size)) {}

Result<RunSelection::Place> RunSelection::place(const Card& card) {
  auto status = learn_status_parse(card.learn_status);
  if (!status) {
    return Error{"Failed to select cards: unknown learn status " + debug_quoted(card.learn_status) +
                 " of card " + (card.id ? std::to_string(*card.id) : std::string("without id"))};
  }
  if (is_due(card.session_count, *status, run_number_)) {
    if (due_in_bag_ == limit_) return Place::postponed;
    ++due_in_bag_;
    return Place::bag;
  }
  // The bag takes new cards only into the room that the due cards leave, and that room only
  // shrinks as more due cards come: a new card beyond the room left now is never taken.
  // (A postponed card is never taken as a new one either: it means the bag is full.)
  if (*status == LearnStatus::NotStarted && spares_ < limit_ - due_in_bag_) {
    ++spares_;
    return Place::spare;
  }
  return Place::none;
}

std::size_t RunSelection::spares_in_bag() const { return std::min(spares_, limit_ - due_in_bag_); }

std::vector<Card> postponed_cards(const std::vector<Card>& cards, const std::vector<Card>& bag,
                                  std::int32_t run_number) {
  // The bag may hold every card of the session: its ids are sorted once (they mostly come
  // sorted already), and the cards, which mostly come in the order of their ids too, are
  // walked along them; a card out of that order is looked up in them instead.
  std::vector<std::int32_t> bagged;
  bagged.reserve(bag.size());
  for (const Card& card : bag) {
    if (card.id) bagged.push_back(*card.id);
  }
  if (!std::is_sorted(bagged.begin(), bagged.end())) std::sort(bagged.begin(), bagged.end());
  auto walked = bagged.begin();  // the first id not below the last card's
  std::vector<Card> postponed;
  for (const Card& card : cards) {
    if (!card.id) continue;
    const std::int32_t id = *card.id;
    if (walked != bagged.begin() && *std::prev(walked) >= id) {
      walked = std::lower_bound(bagged.begin(), walked, id);
    } else {
      // Forward in growing steps: a card next to the last one costs a step or two, a jump
      // (or an order that goes back and forth) no more than a search.
      std::ptrdiff_t step = 1;
      while (step < bagged.end() - walked && walked[step - 1] < id) step *= 2;
      const auto from = walked + step / 2;
      walked = std::lower_bound(from, walked + std::min(step, bagged.end() - walked), id);
    }
    if (walked != bagged.end() && *walked == id) continue;
    auto status = learn_status_parse(card.learn_status);
    if (status && is_due(card.session_count, *status, wrapping_add(run_number, 1))) {
      postponed.push_back(card);
    }
  }
  return postponed;
}

}  // namespace ornifen::models
