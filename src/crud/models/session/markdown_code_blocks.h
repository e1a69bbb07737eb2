// Walks the code blocks of a note's Markdown and reports their starts, texts and ends in
// document order: CommonMark 0.31.2 with the extensions that decide what is a code block
// (tables, footnote definitions in the older syntax, definition lists, task lists, block-quote
// alerts, and a YAML-style "---" or "+++" metadata block at the very start, which is skipped,
// so a fence inside it is no code block). Strikethrough, smart punctuation, heading attributes
// and math act on inline text only and change no block. Used by the card extraction only;
// any thread, no state between calls.
#pragma once

#include <string_view>

namespace ornifen::models {

struct CodeBlockStart {
  bool fenced = false;
  // The info string of a fenced block, trimmed of surrounding blanks, then with backslash
  // escapes and numeric character references decoded; empty for an indented block.
  std::string_view info;
};

class CodeBlockVisitor {
 public:
  virtual ~CodeBlockVisitor() = default;
  virtual void on_code_block_start(const CodeBlockStart& start) = 0;
  // Content of the open code block, each content line ending in "\n" (the last line of the
  // note too), without the prefixes of an enclosing block quote, list item, footnote or
  // definition, nor the indentation that the block itself takes; tabs kept as they stand.
  virtual void on_code_text(std::string_view text) = 0;
  // Returns false to stop the walk.
  virtual bool on_code_block_end() = 0;
};

void visit_code_blocks(std::string_view markdown, CodeBlockVisitor& visitor);

}  // namespace ornifen::models
