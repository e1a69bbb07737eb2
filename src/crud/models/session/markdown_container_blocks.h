// The block structure of notes that hold footnote definitions (the older syntax: "[^label]:",
// ended by a blank line, no indentation needed) or definition lists (a paragraph as the term,
// then ": " items indented like list items). These containers decide where code blocks stand
// and what their content is, and md4c knows neither, so such notes are walked here instead.
// Only for the code-block walk of the card extraction (markdown_code_blocks.cpp).
#pragma once

#include <string_view>

#include "crud/models/session/markdown_code_blocks.h"

namespace ornifen::models {

// True when `markdown` has "[^" anywhere, or a line whose first character after blanks and
// block-quote markers is ":". Notes without either hold none of the two containers.
bool may_hold_footnote_or_definition(std::string_view markdown);

// Reports the code blocks of `markdown` (metadata already skipped) to `visitor`, as
// visit_code_blocks does: content lines without their container prefixes, every line end as
// "\n".
void visit_code_blocks_with_containers(std::string_view markdown, CodeBlockVisitor& visitor);

}  // namespace ornifen::models
