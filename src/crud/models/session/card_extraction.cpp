#include "crud/models/session/card_extraction.h"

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

// A note may hold thousands of cards, each traced twice: the lines go out through one batch,
// in order, with few writes.
class CardCollector final : public CodeBlockVisitor {
 public:
  explicit CardCollector(console::LineBatch& lines) : lines_(lines) {}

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
    lines_.trace_into(kParsedAt, "&parsed",
                      [&](std::string& out) { append_card_document_debug(out, *document); });
    bool has_card_key = false;
    for (CardList& entry : *document) {
      if (entry.key != "card") continue;
      has_card_key = true;
      for (RawCard& card : entry.cards) {
        lines_.trace(kCardAt, kCardLiteral, kCardLiteral);
        lines_.trace_into(kCardAt, "card",
                          [&](std::string& out) { append_raw_card_debug(out, card); });
        cards_.push_back(std::move(card));
      }
    }
    if (!has_card_key) lines_.trace(kNoCardAt, kNoCardLiteral, kNoCardLiteral);
    buffer_.clear();
    in_card_block_ = false;
    return true;
  }

  Result<std::vector<RawCard>> finish() && {
    if (failure_) return std::move(*failure_);
    lines_.progress_into([&](std::string& out) {
      out += "Markdown parsing complete, found ";
      out += std::to_string(cards_.size());
      out += " cards.";
    });
    return std::move(cards_);
  }

 private:
  console::LineBatch& lines_;
  bool in_card_block_ = false;
  std::string buffer_;
  std::vector<RawCard> cards_;
  std::optional<Error> failure_;
};

}  // namespace

Result<std::vector<RawCard>> extract_cards(std::string_view markdown) {
  console::LineBatch lines;
  lines.progress("Starting Markdown parsing...");
  CardCollector collector(lines);
  visit_code_blocks(markdown, collector);
  return std::move(collector).finish();
}

}  // namespace ornifen::models
