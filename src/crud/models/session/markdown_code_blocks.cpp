#include "crud/models/session/markdown_code_blocks.h"

#include <md4c.h>

#include <limits>
#include <string>

#include "crud/models/session/character_references.h"
#include "crud/models/session/markdown_container_blocks.h"

namespace ornifen::models {
namespace {

constexpr unsigned kMarkdownExtensions =
    MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_LATEXMATHSPANS;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line of `text` from `begin`: its content and where the next line starts.
struct Line {
  std::string_view content;
  std::size_t next = 0;
};

Line line_at(std::string_view text, std::size_t begin) {
  std::size_t end = begin;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  std::size_t next = end;
  if (next < text.size()) {
    next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
  }
  return {text.substr(begin, end - begin), next};
}

std::string_view trim_trailing_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool is_blank_line(std::string_view line) { return trim_trailing_blanks(line).empty(); }

std::string info_string(const MD_ATTRIBUTE& info) {
  const std::string_view raw = trim_trailing_blanks(std::string_view(info.text, info.size));
  std::string out;
  if (info.substr_offsets == nullptr) return std::string(raw);
  for (std::size_t i = 0; info.substr_offsets[i] < info.size; ++i) {
    const std::size_t begin = info.substr_offsets[i];
    if (begin >= raw.size()) break;
    const std::size_t end = std::min<std::size_t>(info.substr_offsets[i + 1], raw.size());
    const std::string_view piece = raw.substr(begin, end - begin);
    switch (info.substr_types[i]) {
      case MD_TEXT_ENTITY:
        append_character_reference(out, piece);
        break;
      case MD_TEXT_NULLCHAR:
        out += kReplacementCharacter;
        break;
      default:
        out += piece;
    }
  }
  std::string_view trimmed = out;
  while (!trimmed.empty() && is_blank(trimmed.front())) trimmed.remove_prefix(1);
  return std::string(trimmed);
}

struct WalkState {
  CodeBlockVisitor& visitor;
  // md4c reports a NUL character as a replacement event and then repeats the NUL byte at the
  // start of the following text chunk; the repeat is dropped.
  bool nul_reported = false;
  // md4c does not always honour a callback's request to stop, so later events are dropped here.
  bool stopped = false;
};

int enter_block(MD_BLOCKTYPE type, void* detail, void* userdata) {
  if (type != MD_BLOCK_CODE) return 0;
  auto& state = *static_cast<WalkState*>(userdata);
  if (state.stopped) return 1;
  const auto& code = *static_cast<const MD_BLOCK_CODE_DETAIL*>(detail);
  const std::string info = code.fence_char != 0 ? info_string(code.info) : std::string();
  state.visitor.on_code_block_start(CodeBlockStart{code.fence_char != 0, info});
  return 0;
}

int leave_block(MD_BLOCKTYPE type, void*, void* userdata) {
  if (type != MD_BLOCK_CODE) return 0;
  auto& state = *static_cast<WalkState*>(userdata);
  if (state.stopped) return 1;
  state.nul_reported = false;
  state.stopped = !state.visitor.on_code_block_end();
  return state.stopped ? 1 : 0;
}

int no_span(MD_SPANTYPE, void*, void*) { return 0; }

int text(MD_TEXTTYPE type, const MD_CHAR* chars, MD_SIZE size, void* userdata) {
  auto& state = *static_cast<WalkState*>(userdata);
  if (state.stopped) return 1;
  if (type == MD_TEXT_NULLCHAR) {
    state.visitor.on_code_text(kReplacementCharacter);
    state.nul_reported = true;
    return 0;
  }
  if (type != MD_TEXT_CODE) return 0;
  std::string_view piece(chars, size);
  if (state.nul_reported && !piece.empty() && piece.front() == '\0') piece.remove_prefix(1);
  state.nul_reported = false;
  if (!piece.empty()) state.visitor.on_code_text(piece);
  return 0;
}

}  // namespace

std::string_view skip_leading_metadata_block(std::string_view markdown) {
  const Line opening = line_at(markdown, 0);
  const std::string_view marker = trim_trailing_blanks(opening.content);
  if (marker != "---" && marker != "+++") return markdown;
  if (opening.next >= markdown.size()) return markdown;
  if (is_blank_line(line_at(markdown, opening.next).content)) return markdown;
  for (std::size_t begin = opening.next; begin < markdown.size();) {
    const Line line = line_at(markdown, begin);
    const std::string_view closing = trim_trailing_blanks(line.content);
    if (closing == marker || (marker == "---" && closing == "...")) {
      return markdown.substr(line.next);
    }
    begin = line.next;
  }
  return markdown;  // never closed: ordinary Markdown
}

void visit_code_blocks(std::string_view markdown, CodeBlockVisitor& visitor) {
  std::string_view text_seen = skip_leading_metadata_block(markdown);
  // md4c knows neither footnote definitions nor definition lists, and both decide where code
  // blocks stand; the few notes that may hold one are walked by our own block parser.
  if (may_hold_footnote_or_definition(text_seen)) {
    visit_code_blocks_with_containers(text_seen, visitor);
    return;
  }
  // md4c counts sizes in 32 bits; a note that long is cut at that size.
  if (text_seen.size() > std::numeric_limits<MD_SIZE>::max()) {
    text_seen = text_seen.substr(0, std::numeric_limits<MD_SIZE>::max());
  }
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = kMarkdownExtensions;
  parser.enter_block = enter_block;
  parser.leave_block = leave_block;
  parser.enter_span = no_span;
  parser.leave_span = no_span;
  parser.text = text;
  WalkState state{visitor};
  md_parse(text_seen.data(), static_cast<MD_SIZE>(text_seen.size()), &parser, &state);
}

}  // namespace ornifen::models
