#include "crud/models/session/card_extraction.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/console.h"
#include "common/debug_text.h"
#include "crud/models/session/card_document.h"
#include "crud/models/session/markdown_code_blocks.h"

namespace ornifen::models {
namespace {

// Fixed locations of the trace format, the same in every build; not positions in this file,
// and not to be moved when its lines change.
constexpr std::string_view kParsedAt = "src/crud/models/session:250:25";
constexpr std::string_view kFailedAt = "src/crud/models/session:254:25";
constexpr std::string_view kCardAt = "src/crud/models/session:261:25";
constexpr std::string_view kNoCardAt = "src/crud/models/session:265:21";

// The literals traced as themselves (`"text" = "text"`), in their debug form: none of them
// holds a character that the form escapes, so it is the text between double quotes.
constexpr std::string_view kParsedLiteral = "\"Successfully parsed TOML block\"";
constexpr std::string_view kFailedLiteral = "\"Failed to parse TOML block\"";
constexpr std::string_view kCardLiteral = "\"Processing parsed card\"";
constexpr std::string_view kNoCardLiteral = "\"No 'card' section found in the TOML block\"";

// The card forms and the block text of the thread's last extraction are kept for its next: a
// note of many cards makes large texts, which the heap would otherwise give back to the system
// and fault in again on every call. Larger ones are let go.
constexpr std::size_t kKeptBufferBytes = std::size_t{4} << 20;

RawCardForms& kept_card_forms() {
  thread_local RawCardForms forms;
  return forms;
}

// A note may hold thousands of cards, each traced twice: the lines go out through one batch,
// in order, with few writes.
class CardCollector final : public CodeBlockVisitor {
 public:
  CardCollector(console::LineBatch& lines, std::string& buffer, std::vector<RawCard>& cards)
      : lines_(lines), buffer_(buffer), cards_(cards), first_card_(cards.size()) {}

  void on_code_block_start(const CodeBlockStart& start) override {
    if (start.fenced && start.info == "toml") {
      lines_.progress("Found TOML code block, starting to accumulate content...");
      in_card_block_ = true;
    }
  }

  void on_code_text(std::string_view text) override {
    if (in_card_block_) buffer_ += text;
  }

  bool on_code_block_end() override {
    lines_.progress_into([&](std::string& out) {
      out += "TOML block ended, accumulated content: ";
      out += buffer_;
    });
    Result<CardDocument> document = read_card_document(buffer_);
    if (!document) {
      const std::string& report = document.error().text;
      lines_.trace(kFailedAt, kFailedLiteral, kFailedLiteral);
      lines_.trace_into(kFailedAt, "error_report",
                        [&](std::string& out) { append_debug_quoted(out, report); });
      failure_ = Error{"Failed to parse TOML: " + report};
      return false;
    }
    lines_.trace(kParsedAt, kParsedLiteral, kParsedLiteral);
    const auto card_entry = std::find_if(document->begin(), document->end(),
                                         [](const CardList& entry) { return entry.key == "card"; });
    if (card_entry == document->end()) {
      lines_.trace_into(kParsedAt, "&parsed",
                        [&](std::string& out) { append_card_document_debug(out, *document); });
      lines_.trace(kNoCardAt, kNoCardLiteral, kNoCardLiteral);
    } else {
      // Each card is traced twice, in the document and then alone: its form is made once.
      RawCardForms& forms = kept_card_forms();
      forms.assign(card_entry->cards);
      lines_.trace_into(kParsedAt, "&parsed", [&](std::string& out) {
        append_card_document_debug(out, *document, *card_entry, forms);
      });
      const std::size_t needed = cards_.size() + card_entry->cards.size();
      if (cards_.capacity() < needed) cards_.reserve(std::max(needed, 2 * cards_.capacity()));
      static const std::string literal_start = console::trace_start(kCardAt, kCardLiteral);
      static const std::string card_start = console::trace_start(kCardAt, "card");
      for (std::size_t index = 0; index < card_entry->cards.size(); ++index) {
        lines_.trace_with_start(literal_start, kCardLiteral);
        lines_.trace_with_start(card_start, forms[index]);
        cards_.push_back(std::move(card_entry->cards[index]));
      }
      forms.release_if_above(kKeptBufferBytes);
    }
    buffer_.clear();
    in_card_block_ = false;
    return true;
  }

  Result<void> finish() && {
    if (failure_) {
      cards_.resize(first_card_);
      return std::move(*failure_);
    }
    lines_.progress_into([&](std::string& out) {
      out += "Markdown parsing complete, found ";
      out += std::to_string(cards_.size() - first_card_);
      out += " cards.";
    });
    return {};
  }

 private:
  console::LineBatch& lines_;
  bool in_card_block_ = false;
  std::string& buffer_;
  std::vector<RawCard>& cards_;
  std::size_t first_card_;
  std::optional<Error> failure_;
};

std::string& kept_block_text() {
  thread_local std::string text;
  return text;
}

}  // namespace

Result<void> extract_cards_into(std::string_view markdown, std::vector<RawCard>& cards) {
  console::LineBatch lines;
  lines.progress("Starting Markdown parsing...");
  std::string& block_text = kept_block_text();
  block_text.clear();
  CardCollector collector(lines, block_text, cards);
  visit_code_blocks(markdown, collector);
  Result<void> outcome = std::move(collector).finish();
  // Swapped with an empty one: assigning an empty string keeps the old buffer.
  if (block_text.capacity() > kKeptBufferBytes) std::string().swap(block_text);
  return outcome;
}

Result<std::vector<RawCard>> extract_cards(std::string_view markdown) {
  std::vector<RawCard> cards;
  Result<void> outcome = extract_cards_into(markdown, cards);
  if (!outcome) return outcome.error();
  return cards;
}

}  // namespace ornifen::models
