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

// Traces a text literal as itself: `"text" = "text"`.
void trace_literal(std::string_view location, std::string_view text) {
  const std::string quoted = debug_quoted(text);
  console::trace(location, quoted, quoted);
}

class CardCollector final : public CodeBlockVisitor {
 public:
  void on_code_block_start(const CodeBlockStart& start) override {
    if (start.fenced && start.info == "toml") {
      console::progress("Found TOML code block, starting to accumulate content...");
      in_card_block_ = true;
    }
  }

  void on_code_text(std::string_view text) override {
    if (in_card_block_) buffer_ += text;
  }

  bool on_code_block_end() override {
    console::progress("TOML block ended, accumulated content: " + buffer_);
    Result<CardDocument> document = read_card_document(buffer_);
    if (!document) {
      const std::string& report = document.error().text;
      trace_literal(kFailedAt, "Failed to parse TOML block");
      console::trace(kFailedAt, "error_report", debug_quoted(report));
      failure_ = Error{"Failed to parse TOML: " + report};
      return false;
    }
    trace_literal(kParsedAt, "Successfully parsed TOML block");
    console::trace_into(kParsedAt, "&parsed",
                        [&](std::string& out) { append_card_document_debug(out, *document); });
    bool has_card_key = false;
    for (const CardList& entry : *document) {
      if (entry.key != "card") continue;
      has_card_key = true;
      for (const RawCard& card : entry.cards) {
        trace_literal(kCardAt, "Processing parsed card");
        console::trace_into(kCardAt, "card",
                            [&](std::string& out) { append_raw_card_debug(out, card); });
        cards_.push_back(card);
      }
    }
    if (!has_card_key) trace_literal(kNoCardAt, "No 'card' section found in the TOML block");
    buffer_.clear();
    in_card_block_ = false;
    return true;
  }

  Result<std::vector<RawCard>> finish() && {
    if (failure_) return std::move(*failure_);
    console::progress("Markdown parsing complete, found " + std::to_string(cards_.size()) +
                      " cards.");
    return std::move(cards_);
  }

 private:
  bool in_card_block_ = false;
  std::string buffer_;
  std::vector<RawCard> cards_;
  std::optional<Error> failure_;
};

}  // namespace

Result<std::vector<RawCard>> extract_cards(std::string_view markdown) {
  console::progress("Starting Markdown parsing...");
  CardCollector collector;
  visit_code_blocks(markdown, collector);
  return std::move(collector).finish();
}

}  // namespace ornifen::models
