// The cards that a finished run stores as postponed: the due cards of the next run that are
// not in the run's bag, in the order of the session's cards.
#include "crud/models/session/run_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace ornifen::models {
namespace {

// A card named by its title, with the id, learn status and count that decide its place.
Card card(std::string title, std::optional<std::int32_t> id, std::string status,
          std::int32_t session_count) {
  Card made;
  made.id = id;
  made.title = std::move(title);
  made.learn_status = std::move(status);
  made.session_count = session_count;
  return made;
}

std::vector<std::string> titles(const std::vector<Card>& cards) {
  std::vector<std::string> out;
  for (const Card& c : cards) out.push_back(c.title);
  return out;
}

// Deck of run 4: A and B were postponed from run 4 (raised to 4, due 4 + 1 = 5), C is due in
// run 5 by its own rating (3 + 2), D is not due (4 + 4), E is new.
std::vector<Card> deck() {
  return {card("A", 1, "LowConfidence", 4), card("B", 2, "LowConfidence", 4),
          card("C", 3, "MediumConfidence", 3), card("D", 4, "Learned", 4),
          card("E", 5, "NotStarted", 0)};
}

TEST(PostponedCards, AreTheNextRunsDueCardsOutsideTheBag) {
  struct Case {
    const char* what;
    std::vector<Card> cards;
    std::vector<Card> bag;
    std::int32_t run_number;
    std::vector<std::string> postponed;
  };
  std::vector<Card> unnamed = deck();
  unnamed[0].id.reset();
  unnamed[3].learn_status = "Forgotten";
  unnamed[3].session_count = 1;
  std::vector<Card> shuffled_bag = deck();
  std::swap(shuffled_bag[0], shuffled_bag[4]);
  std::vector<Card> bag_without_ids = {card("x", std::nullopt, "Learned", 0)};
  const std::vector<Case> cases = {
      {"an empty bag", deck(), {}, 4, {"A", "B", "C"}},
      {"bagged cards are left out by id",
       deck(),
       {card("other title", 2, "Learned", 9)},
       4,
       {"A", "C"}},
      {"the bag is the whole deck, in another order", deck(), shuffled_bag, 4, {}},
      {"another run number", deck(), {}, 3, {}},
      {"the run after next", deck(), {}, 7, {"D"}},
      {"a card without id, and one with an unknown status", unnamed, {}, 4, {"B", "C"}},
      {"bag cards without id match nothing", deck(), bag_without_ids, 4, {"A", "B", "C"}},
      {"one id twice in the bag",
       deck(),
       {card("A", 1, "x", 0), card("A", 1, "x", 0)},
       4,
       {"B", "C"}},
      {"the run number wraps around",
       {card("W", 9, "LowConfidence", INT_MAX), card("V", 8, "LowConfidence", INT_MIN)},
       {},
       INT_MAX,
       {"W"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(titles(postponed_cards(c.cards, c.bag, c.run_number)), c.postponed) << c.what;
  }
}

// The bag is matched by a walk along its sorted ids while the cards come in id order and by a
// search when they do not: every order finds the same cards as a plain look through the bag.
TEST(PostponedCards, AreTheSameInEveryOrderOfCardsAndBag) {
  std::vector<std::int32_t> ascending;
  for (std::int32_t id = 1; id <= 300; ++id) ascending.push_back(id * 3);
  std::vector<std::int32_t> mixed(ascending.begin(), ascending.begin() + 100);  // in order,
  mixed.insert(mixed.end(), ascending.rbegin(), ascending.rbegin() + 100);      // then back,
  for (std::size_t i = 100; i < 200; ++i) {  // then jumping back and forth
    mixed.push_back(ascending[i % 2 == 0 ? 299 - i / 2 : i]);
  }
  mixed.push_back(ascending[0]);
  for (const std::vector<std::int32_t>* order : {&ascending, &mixed}) {
    std::vector<Card> cards;
    for (std::int32_t id : *order) {
      cards.push_back(card("card " + std::to_string(id), id, "LowConfidence", 4));
    }
    for (int bag_kind = 0; bag_kind < 3; ++bag_kind) {
      std::vector<Card> bag;
      for (std::size_t i = 0; i < cards.size(); ++i) {
        const std::int32_t id = *cards[i].id;
        // Every other card, a run in the middle, or ids between and beside the cards' own.
        if ((bag_kind == 0 && i % 2 == 0) || (bag_kind == 1 && i >= 40 && i < 90)) {
          bag.push_back(cards[i]);
        } else if (bag_kind == 2 && i % 7 == 0) {
          bag.push_back(card("between", id + 1, "Learned", 0));
          bag.push_back(card("at", id, "Learned", 0));
        }
      }
      std::vector<std::string> expected;
      for (const Card& c : cards) {
        const bool bagged =
            std::any_of(bag.begin(), bag.end(), [&](const Card& b) { return b.id == c.id; });
        if (!bagged) expected.push_back(c.title);
      }
      EXPECT_EQ(titles(postponed_cards(cards, bag, 4)), expected)
          << "order " << (order == &ascending ? "ascending" : "mixed") << ", bag " << bag_kind;
    }
  }
}

TEST(PostponedCards, AreCopiesOfTheCardsAsTheyCame) {
  const std::vector<Card> cards = deck();
  const std::vector<Card> postponed = postponed_cards(cards, {}, 4);
  ASSERT_EQ(postponed.size(), 3u);
  EXPECT_EQ(postponed[2], cards[2]);
}

}  // namespace
}  // namespace ornifen::models
