// Walks the code blocks of a note's Markdown (CommonMark with tables, strikethrough, task lists,
// math spans, footnote definitions in the older syntax and definition lists) and reports their
// starts, texts and ends in document order. A YAML-style ("---") or "+++" metadata block at the
// very start of the note is skipped, so a fence inside it is no code block. Used by the card
// extraction only; md4c stays behind this interface.
#pragma once

#include <string_view>

namespace ornifen::models {

struct CodeBlockStart {
  bool fenced = false;
  // The info string of a fenced block, trimmed of surrounding blanks and with numeric
  // character references decoded; empty for an indented block.
  std::string_view info;
};

class CodeBlockVisitor {
 public:
  virtual ~CodeBlockVisitor() = default;
  virtual void on_code_block_start(const CodeBlockStart& start) = 0;
  // Content of the open code block, each content line ending in "\n", without the prefixes of
  // an enclosing block quote or list item.
  virtual void on_code_text(std::string_view text) = 0;
  // Returns false to stop the walk.
  virtual bool on_code_block_end() = 0;
};

// The part of `markdown` that the Markdown parser sees: all of it, or what follows a leading
// metadata block.
std::string_view skip_leading_metadata_block(std::string_view markdown);

void visit_code_blocks(std::string_view markdown, CodeBlockVisitor& visitor);

}  // namespace ornifen::models
