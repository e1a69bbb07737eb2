/*
 * Reports a note's code blocks by cutting off a leading metadata block first, then running the
 * container walk over the remaining text.
 */
#include "crud/models/session/markdown_code_blocks.h"

#include "crud/models/session/markdown_container_blocks.h"
#include "crud/models/session/markdown_line_classifiers.h"

namespace ornifen::models {

void visit_code_blocks(std::string_view markdown, CodeBlockVisitor& visitor) {
  walk_container_blocks(markdown::after_leading_metadata_block(markdown), visitor);
}

}  // namespace ornifen::models
