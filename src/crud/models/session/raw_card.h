// RawCard: a flash card as the user writes it inside a note's TOML card block, before it is
// stored with a study session. Made by the card extraction, read by create_study_session.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Appends `form`, a debug form made at indentation 0, as it stands at indentation `indent`: each
// of its lines after the first `indent` blanks deeper.
void append_form_indented(std::string& out, std::string_view form, std::size_t indent);

// The debug forms of a list of cards at indentation 0, made once for traces that show each card
// twice (the card document, then the card's own trace).
class RawCardForms {
 public:
  void assign(const std::vector<RawCard>& cards);
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t index) const;
  // Lets go of the buffers when they hold more than `bytes`, so that a rare huge note's forms
  // are not kept.
  void release_if_above(std::size_t bytes);

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // where each form ends in text_
};

}  // namespace ornifen::models
