#include "crud/models/session/started_run_reply.h"

#include <cstddef>
#include <vector>

#include "crud/models/row_reading.h"
#include "crud/models/session/card.h"
#include "crud/models/session/run_selection.h"
#include "crud/models/text_growth.h"

namespace ornifen::models {
namespace {

// Where a text stands in the reply.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
};

class RunWriter {
 public:
  RunWriter(const StudySession& session, std::string& reply)
      : selection_(session.session_count, session.bag_size), reply_(reply) {}

  // The `cards` list, as its rows come.
  Result<void> write_cards(const CardRowStepper& step_cards) {
    deck_.begin = reply_.size();
    reply_ += '[';
    Result<void> read = step_cards([this](const database::RowView& row) { return add_card(row); });
    reply_ += ']';
    deck_.end = reply_.size();
    return read;
  }

  // The first card whose learn status names no status, if any.
  const Result<void>& choice() const { return chosen_; }

  // The bag: the due cards, then the spare new cards that fit, or else the whole deck. Its
  // texts are copied from the reply into the reply, so the room is made before the first copy.
  void write_bag() {
    if (selection_.bag_is_deck()) {
      make_room(reply_, deck_.size());
      reply_.append(reply_, deck_.begin, deck_.size());
      return;
    }
    const std::size_t spares_taken = selection_.spares_in_bag();
    std::size_t length = 2;
    for (const Span& span : due_in_bag_) length += span.size() + 1;
    for (std::size_t i = 0; i < spares_taken; ++i) length += spares_[i].size() + 1;
    make_room(reply_, length);
    reply_ += '[';
    for (const Span& span : due_in_bag_) append_bag_card(span);
    for (std::size_t i = 0; i < spares_taken; ++i) append_bag_card(spares_[i]);
    reply_ += ']';
  }

 private:
  Result<void> add_card(const database::RowView& row) {
    if (auto read = card_from_row(row, columns_, card_); !read) return read;
    // Once the command has failed, the remaining rows are still read: a row that cannot be
    // read fails the command before any learn status does.
    if (!chosen_) return {};
    auto place = selection_.place(card_);
    if (!place) {
      chosen_ = std::move(place).error();
      return {};
    }
    if (*place == RunSelection::Place::postponed) {
      card_.session_count = wrapping_add(card_.session_count, 1);
    }
    make_room_for_a_record(reply_);
    if (reply_.size() > deck_.begin + 1) reply_ += ',';
    Span text{reply_.size(), 0};
    to_json_value_text(card_, reply_);
    text.end = reply_.size();
    if (*place == RunSelection::Place::bag) due_in_bag_.push_back(text);
    if (*place == RunSelection::Place::spare) spares_.push_back(text);
    return {};
  }

  void append_bag_card(const Span& text) {
    if (reply_.back() != '[') reply_ += ',';
    reply_.append(reply_, text.begin, text.size());
  }

  RunSelection selection_;
  std::string& reply_;
  Card card_;  // its buffers serve every row
  ColumnPositions columns_;
  Result<void> chosen_;
  Span deck_;
  std::vector<Span> due_in_bag_;
  std::vector<Span> spares_;
};

}  // namespace

StartedRunReply write_started_run(const StudySession& session, const CardRowStepper& step_cards) {
  StartedRunReply started;
  std::string reply;
  RunWriter writer(session, reply);
  // The lists are written into `reply`, which the writer holds.
  to_json_value_text(session, reply, [&](std::string&, CardList list) {
    if (list == CardList::cards) {
      started.cards_read = writer.write_cards(step_cards);
    } else if (started.cards_read && writer.choice()) {
      writer.write_bag();
    }
  });
  if (!writer.choice()) {
    started.reply = writer.choice().error();
  } else {
    started.reply = std::move(reply);
  }
  return started;
}

}  // namespace ornifen::models
