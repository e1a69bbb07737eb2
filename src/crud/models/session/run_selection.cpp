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

Result<RunCards> select_run_cards(std::vector<Card> cards, std::int32_t run_number,
                                  std::int32_t bag_size) {
  const std::size_t limit =
      bag_size < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(bag_size);
  RunCards run;
  std::vector<bool> in_bag(cards.size(), false);

  for (std::size_t i = 0; i < cards.size(); ++i) {
    Card& card = cards[i];
    auto status = learn_status_parse(card.learn_status);
    if (!status) {
      return Error{"Failed to select cards: unknown learn status " +
                   debug_quoted(card.learn_status) + " of card " +
                   (card.id ? std::to_string(*card.id) : std::string("without id"))};
    }
    if (!is_due(card.session_count, *status, run_number)) continue;
    if (run.bag.size() < limit) {
      run.bag.push_back(card);
      in_bag[i] = true;
    } else {
      card.session_count = wrapping_add(card.session_count, 1);
    }
  }

  for (std::size_t i = 0; i < cards.size() && run.bag.size() < limit; ++i) {
    if (!in_bag[i] && cards[i].learn_status == "NotStarted") {
      run.bag.push_back(cards[i]);
      in_bag[i] = true;
    }
  }

  if (run.bag.empty()) run.bag = cards;
  run.cards = std::move(cards);
  return run;
}

std::vector<Card> postponed_cards(const std::vector<Card>& cards, const std::vector<Card>& bag,
                                  std::int32_t run_number) {
  std::vector<Card> postponed;
  for (const Card& card : cards) {
    if (!card.id) continue;
    const bool bagged =
        std::any_of(bag.begin(), bag.end(), [&](const Card& other) { return other.id == card.id; });
    if (bagged) continue;
    auto status = learn_status_parse(card.learn_status);
    if (status && is_due(card.session_count, *status, wrapping_add(run_number, 1))) {
      postponed.push_back(card);
    }
  }
  return postponed;
}

}  // namespace ornifen::models
