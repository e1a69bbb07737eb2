// The block walk behind visit_code_blocks: the containers (block quotes, lists, footnote
// definitions of the older syntax, definition lists) line by line, and the leaf blocks in them
// as far as they decide where code blocks stand (paragraphs and their laziness, tables, HTML
// blocks, headings, thematic breaks, fenced and indented code). Only for
// markdown_code_blocks.cpp; one walk per call, no state between calls.
#pragma once

#include <string_view>

#include "crud/models/session/markdown_code_blocks.h"

namespace ornifen::models {

// Reports the code blocks of `markdown` (a leading metadata block already skipped) to
// `visitor`, as visit_code_blocks does.
void walk_container_blocks(std::string_view markdown, CodeBlockVisitor& visitor);

}  // namespace ornifen::models
