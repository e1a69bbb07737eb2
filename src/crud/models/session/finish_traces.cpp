#include "crud/models/session/finish_traces.h"

#include <charconv>
#include <string>
#include <system_error>

#include "common/console.h"
#include "crud/models/text_growth.h"

namespace ornifen::models {
namespace {

// About the most that the debug form of `session` takes. A bag of every card of a large session
// makes a form of tens of megabytes, which would otherwise move to fresh memory again and again
// as it grows; room reserved and never written is never touched, so erring high costs nothing.
std::size_t debug_form_room(const StudySession& session) {
  constexpr std::size_t per_card = 512;  // the names, numbers and indents of one card's form
  std::size_t bytes = per_card + 2 * session.title.size();
  for (const std::vector<Card>* list : {&session.cards, &session.cards_bag}) {
    for (const Card& card : *list) {
      bytes += per_card + 2 * (card.title.size() + card.hint.size() + card.description.size() +
                               card.example.size() + card.learn_status.size());
    }
  }
  return bytes;
}

void append_count(std::string& out, std::uint64_t count) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, count).ptr);
}

// The writer is woken once for this many updated cards rather than for each.
constexpr std::size_t kCardsPerWake = 256;

}  // namespace

FinishTraces::FinishTraces(const StudySession& session, std::uint64_t session_rows)
    : session_(session), session_rows_(session_rows) {
  card_rows_.resize(session.cards_bag.size());
  try {
    writer_ = std::thread([this] { write_lines(); });
  } catch (const std::system_error&) {
    // No thread to be had: wait() writes the lines itself.
  }
}

FinishTraces::~FinishTraces() { wait(); }

void FinishTraces::card_updated(std::uint64_t rows) {
  const std::size_t updated = progress_.load(std::memory_order_relaxed);
  card_rows_[updated] = rows;
  progress_.store(updated + 1, std::memory_order_release);
  if ((updated + 1) % kCardsPerWake == 0) progress_.notify_one();
}

void FinishTraces::wait() {
  if ((progress_.fetch_or(kEnded, std::memory_order_release) & kEnded) != 0) return;
  progress_.notify_one();
  if (writer_.joinable()) {
    writer_.join();
  } else {
    write_lines();
  }
}

void FinishTraces::write_lines() {
  // The trace locations here are fixed locations of the trace format, not positions in this
  // file; they stay as they are when its lines change. The debug forms are written straight
  // into the batch.
  console::LineBatch traces;
  traces.trace_into("src/crud/models/session:148:5", "&session", [&](std::string& out) {
    make_room(out, debug_form_room(session_));
    study_session_debug(session_, out);
  });
  traces.trace_into("src/crud/models/session:149:5", "result.rows_affected()",
                    [&](std::string& out) { append_count(out, session_rows_); });
  static const std::string card_start =
      console::trace_start("src/crud/models/session:159:9", "&card");
  static const std::string rows_start =
      console::trace_start("src/crud/models/session:160:9", "result.rows_affected()");
  std::size_t written = 0;
  for (;;) {
    const std::size_t progress = progress_.load(std::memory_order_acquire);
    for (const std::size_t updated = progress & ~kEnded; written < updated; ++written) {
      const Card& card = session_.cards_bag[written];
      traces.trace_with_start_into(card_start, [&](std::string& out) { card_debug(card, out); });
      traces.trace_with_start_into(
          rows_start, [&](std::string& out) { append_count(out, card_rows_[written]); });
    }
    if ((progress & kEnded) != 0) return;
    progress_.wait(progress, std::memory_order_acquire);
  }
}

}  // namespace ornifen::models
