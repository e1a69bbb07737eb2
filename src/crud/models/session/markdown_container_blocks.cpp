#include "crud/models/session/markdown_container_blocks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crud/models/session/character_references.h"

namespace ornifen::models {
namespace {

constexpr std::size_t kCodeIndent = 4;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\n' || c == '\r'; }
bool is_space_within_line(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_ascii_space(char c) { return is_space_within_line(c) || is_line_end(c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_letter_or_digit(char c) { return is_letter(c) || is_digit(c); }
bool is_ascii_punctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

// Where the next line begins: past the line end (LF, CR LF or a lone CR) of the line at `at`.
std::size_t next_line(std::string_view text, std::size_t at) {
  while (at < text.size() && !is_line_end(text[at])) ++at;
  if (at < text.size()) {
    at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
  }
  return at;
}

// The length of the blanks and the line end (or the end of the text) at `at`, when the rest of
// the line holds nothing else.
std::optional<std::size_t> blank_rest(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && is_space_within_line(text[i])) ++i;
  if (i < text.size() && !is_line_end(text[i])) return std::nullopt;
  return next_line(text, i) - at;
}

bool at_line_end(std::string_view text, std::size_t at) {
  return at >= text.size() || is_line_end(text[at]);
}

// The start of a line as block structure sees it: a tab counts as the blanks up to the next
// multiple of four columns, and a tab only partly taken leaves the rest of its columns for the
// next step (a list item's content may begin in the middle of a tab).
struct LineCursor {
  std::string_view text;
  std::size_t pos;
  std::size_t tab_origin;
  std::size_t columns_left = 0;

  LineCursor(std::string_view text_in, std::size_t at) : text(text_in), pos(at), tab_origin(at) {}

  // Takes up to `wanted` columns of blanks; returns how many it could not take.
  std::size_t take_columns(std::size_t wanted) {
    const std::size_t from_tab = std::min(columns_left, wanted);
    columns_left -= from_tab;
    wanted -= from_tab;
    while (wanted > 0 && pos < text.size()) {
      if (text[pos] == ' ') {
        ++pos;
        --wanted;
      } else if (text[pos] == '\t') {
        const std::size_t width = 4 - (pos - tab_origin) % 4;
        ++pos;
        tab_origin = pos;
        const std::size_t used = std::min(width, wanted);
        wanted -= used;
        columns_left = width - used;
      } else {
        break;
      }
    }
    return wanted;
  }
  // Takes the columns it can; true when all `wanted` were there.
  bool skip_columns(std::size_t wanted) { return take_columns(wanted) == 0; }
  std::size_t skip_columns_up_to(std::size_t wanted) { return wanted - take_columns(wanted); }
  void skip_all_blanks() {
    columns_left = 0;
    while (pos < text.size() && is_blank(text[pos])) ++pos;
  }
  bool at_end_of_line() const { return at_line_end(text, pos); }
  bool skip_char(char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  bool skip_block_quote_marker() {
    if (!skip_char('>')) return false;
    skip_columns(1);
    return true;
  }
};

std::optional<std::size_t> thematic_break(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  const char mark = text[at];
  if (mark != '*' && mark != '-' && mark != '_') return std::nullopt;
  std::size_t count = 0;
  std::size_t i = at;
  for (; i < text.size() && !is_line_end(text[i]); ++i) {
    if (text[i] == mark) {
      ++count;
    } else if (!is_blank(text[i])) {
      return std::nullopt;
    }
  }
  if (count < 3) return std::nullopt;
  return next_line(text, i) - at;
}

// Whether a thematic break starts at a position, asked for many positions of one line (each
// nested list marker asks) without scanning the rest of the line each time.
class ThematicBreakLookup {
 public:
  bool starts_at(std::string_view text, std::size_t at) {
    if (at < line_from_ || at >= line_end_) {
      line_from_ = at;
      line_end_ = at;
      while (line_end_ < text.size() && !is_line_end(text[line_end_])) ++line_end_;
      // The longest tail of the line that holds blanks and one character only.
      mark_ = 0;
      tail_ = line_end_;
      for (; tail_ > at; --tail_) {
        const char c = text[tail_ - 1];
        if (is_blank(c)) continue;
        if (mark_ == 0) mark_ = c;
        if (c != mark_) break;
      }
    }
    return at >= tail_ && text[at] == mark_ && thematic_break(text, at).has_value();
  }

 private:
  std::size_t line_from_ = 1;
  std::size_t line_end_ = 0;
  std::size_t tail_ = 0;
  char mark_ = 0;
};

bool atx_heading(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && text[i] == '#' && i - at < 7) ++i;
  const std::size_t level = i - at;
  if (level == 0 || level > 6) return false;
  return i >= text.size() || is_blank(text[i]) || is_line_end(text[i]);
}

struct Fence {
  char mark;
  std::size_t length;
};

std::optional<Fence> code_fence(std::string_view text, std::size_t at) {
  if (at >= text.size() || (text[at] != '`' && text[at] != '~')) return std::nullopt;
  const char mark = text[at];
  std::size_t i = at;
  while (i < text.size() && text[i] == mark) ++i;
  if (i - at < 3) return std::nullopt;
  if (mark == '`') {
    for (std::size_t j = i; j < text.size() && !is_line_end(text[j]); ++j) {
      if (text[j] == '`') return std::nullopt;
    }
  }
  return Fence{mark, i - at};
}

// The length of a closing fence line for `fence` at `at`, its line end included.
std::optional<std::size_t> closing_fence(std::string_view text, std::size_t at, Fence fence) {
  std::size_t i = at;
  while (i < text.size() && text[i] == fence.mark) ++i;
  if (i - at < fence.length) return std::nullopt;
  const std::optional<std::size_t> rest = blank_rest(text, i);
  if (!rest) return std::nullopt;
  return i - at + *rest;
}

std::optional<std::size_t> setext_underline(std::string_view text, std::size_t at) {
  if (at >= text.size() || (text[at] != '=' && text[at] != '-')) return std::nullopt;
  std::size_t i = at;
  while (i < text.size() && text[i] == text[at]) ++i;
  const std::optional<std::size_t> rest = blank_rest(text, i);
  if (!rest) return std::nullopt;
  return i - at + *rest;
}

struct ItemStart {
  bool ordered;
  std::uint64_t number;
  std::size_t after_marker;
};

// A list item marker at `at` as a paragraph sees it: a bullet or up to nine digits and "." or
// ")", followed by a blank or the line end.
std::optional<ItemStart> list_item_start(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  const char c = text[at];
  std::size_t after;
  ItemStart start{false, 0, 0};
  if (c == '-' || c == '+' || c == '*') {
    after = at + 1;
  } else if (is_digit(c)) {
    std::size_t i = at;
    while (i < text.size() && is_digit(text[i]) && i - at < 9) {
      start.number = start.number * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++i;
    }
    if (i >= text.size() || (text[i] != '.' && text[i] != ')')) return std::nullopt;
    start.ordered = true;
    after = i + 1;
  } else {
    return std::nullopt;
  }
  if (after < text.size() && !is_blank(text[after]) && !is_line_end(text[after])) {
    return std::nullopt;
  }
  start.after_marker = after;
  return start;
}

// The end marker of an HTML block of the kinds that end at a given text (script, comment, ...),
// when one starts at the "<" at `at`.
std::optional<std::string_view> html_block_end_text(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at + 1);
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kRawTags{{
      {"pre", "</pre>"},
      {"style", "</style>"},
      {"script", "</script>"},
      {"textarea", "</textarea>"},
  }};
  for (const auto& [tag, end] : kRawTags) {
    if (rest.size() < tag.size()) break;
    if (!equals_ignoring_case(rest.substr(0, tag.size()), tag)) continue;
    if (rest.size() == tag.size()) return end;
    const char next = rest[tag.size()];
    if (is_ascii_space(next) || next == '>') return end;
  }
  if (rest.starts_with("!--")) return "-->";
  if (rest.starts_with("?")) return "?>";
  if (rest.starts_with("![CDATA[")) return "]]>";
  if (rest.size() > 1 && rest[0] == '!' && is_letter(rest[1])) return ">";
  return std::nullopt;
}

// Sorted, for the binary search.
constexpr std::array<std::string_view, 62> kBlockTags{
    "address",  "article",  "aside",    "base",       "basefont", "blockquote", "body",   "caption",
    "center",   "col",      "colgroup", "dd",         "details",  "dialog",     "dir",    "div",
    "dl",       "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",
    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",     "head",
    "header",   "hr",       "html",     "iframe",     "legend",   "li",         "link",   "main",
    "menu",     "menuitem", "nav",      "noframes",   "ol",       "optgroup",   "option", "p",
    "param",    "search",   "section",  "summary",    "table",    "tbody",      "td",     "tfoot",
    "th",       "thead",    "title",    "tr",         "track",    "ul",
};

// An HTML block that ends at a blank line and starts with a block-level tag name.
bool html_block_tag_start(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '/') ++i;
  const std::size_t name_begin = i;
  while (i < text.size() && is_letter_or_digit(text[i]) && i - name_begin <= 10) ++i;
  std::string name;
  for (std::size_t j = name_begin; j < i; ++j) name += lower(text[j]);
  if (!std::binary_search(kBlockTags.begin(), kBlockTags.end(), std::string_view(name))) {
    return false;
  }
  if (i >= text.size() || is_ascii_space(text[i]) || text[i] == '>') return true;
  return text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>';
}

void skip_blanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && is_blank(text[i])) ++i;
}

// An HTML block that ends at a blank line and starts with a complete open or closing tag of
// any name, alone on its line. It cannot interrupt a paragraph.
bool html_block_complete_tag(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  const bool closing = i < text.size() && text[i] == '/';
  if (closing) ++i;
  if (i >= text.size() || !is_letter(text[i])) return false;
  while (i < text.size() && (is_letter_or_digit(text[i]) || text[i] == '-')) ++i;
  if (!closing) {
    for (;;) {
      const std::size_t before_blanks = i;
      skip_blanks(text, i);
      if (i < text.size() && (text[i] == '/' || text[i] == '>')) break;
      if (i == before_blanks || i >= text.size()) return false;
      const char first = text[i];
      if (!is_letter(first) && first != '_' && first != ':') return false;
      while (i < text.size() && (is_letter_or_digit(text[i]) || text[i] == '_' || text[i] == '.' ||
                                 text[i] == ':' || text[i] == '-')) {
        ++i;
      }
      std::size_t value = i;
      skip_blanks(text, value);
      if (value >= text.size() || text[value] != '=') continue;
      ++value;
      skip_blanks(text, value);
      if (value >= text.size()) return false;
      if (text[value] == '"' || text[value] == '\'') {
        const char quote = text[value];
        std::size_t end = value + 1;
        while (end < text.size() && text[end] != quote && !is_line_end(text[end])) ++end;
        if (end >= text.size() || text[end] != quote) return false;
        i = end + 1;
      } else {
        std::size_t end = value;
        while (end < text.size() && !is_ascii_space(text[end]) &&
               std::string_view("\"'=<>`").find(text[end]) == std::string_view::npos) {
          ++end;
        }
        if (end == value) return false;
        i = end;
      }
    }
    if (i < text.size() && text[i] == '/') ++i;
  } else {
    skip_blanks(text, i);
  }
  if (i >= text.size() || text[i] != '>') return false;
  return blank_rest(text, i + 1).has_value();
}

// The number of columns of a table's delimiter row ("| :-- | --: |") at `at`, or 0 when the
// line is none.
std::size_t delimiter_row_columns(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && text[i] == ' ' && i - at < 4) ++i;
  if (i - at > 3 || at_line_end(text, i)) return 0;
  if (text[i] == '|') ++i;
  std::size_t columns = 0;
  bool column_open = false;
  bool hyphen_in_column = false;
  bool any_hyphen = false;
  for (; i < text.size() && !is_line_end(text[i]); ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (c == ':' || c == '-') {
      column_open = true;
      if (c == '-') hyphen_in_column = any_hyphen = true;
    } else if (c == '|') {
      if (!hyphen_in_column) return 0;
      ++columns;
      column_open = hyphen_in_column = false;
    } else {
      return 0;
    }
  }
  if (column_open) ++columns;
  return any_hyphen ? columns : 0;
}

// The number of cells of a table's header line from `at`: its pipes (a pipe right after a
// backslash is text), less a leading one, plus one unless the last is at the line's end.
std::size_t header_columns(std::string_view text, std::size_t at) {
  std::size_t pipes = 0;
  std::size_t last_pipe = at;
  std::size_t i = at;
  for (; i < text.size() && !is_line_end(text[i]); ++i) {
    if (text[i] == '|' && !(i > at && text[i - 1] == '\\')) {
      ++pipes;
      last_pipe = i;
    }
  }
  if (pipes == 0) return 0;
  std::size_t first = at;
  while (first < i && is_blank(text[first])) ++first;
  if (text[first] == '|') --pipes;
  return blank_rest(text, last_pipe + 1) ? pipes : pipes + 1;
}

// Where a footnote definition's content begins (past "[^label]:"), when one starts at `at`.
// Labels stay on one line.
std::optional<std::size_t> footnote_content_start(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) != "[^") return std::nullopt;
  constexpr std::size_t kLongestLabel = 999;
  bool has_non_blank = false;
  std::size_t i = at + 2;
  for (; i < text.size() && text[i] != ']'; ++i) {
    const char c = text[i];
    if (c == '[' || is_line_end(c) || i - at - 2 >= kLongestLabel) return std::nullopt;
    if (c == '\\' && i + 1 < text.size() && is_ascii_punctuation(text[i + 1])) ++i;
    if (!is_ascii_space(c)) has_non_blank = true;
  }
  if (i + 1 >= text.size() || !has_non_blank || text[i + 1] != ':') return std::nullopt;
  return i + 2;
}

// The info string as the parser gives it: backslash escapes and numeric character references
// resolved, surrounding blanks trimmed (leading ones again after decoding, as md4c's walk does).
std::string decode_info_string(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '\\' && i + 1 < raw.size() && is_ascii_punctuation(raw[i + 1])) {
      out += raw[i + 1];
      i += 2;
      continue;
    }
    if (c == '&' && i + 2 < raw.size() && raw[i + 1] == '#') {
      const bool hex = raw[i + 2] == 'x' || raw[i + 2] == 'X';
      std::size_t end = i + (hex ? 3 : 2);
      const std::size_t digits_begin = end;
      while (end < raw.size() && end - digits_begin < (hex ? 6u : 7u) &&
             (is_digit(raw[end]) ||
              (hex && std::string_view("abcdefABCDEF").find(raw[end]) != std::string_view::npos))) {
        ++end;
      }
      if (end > digits_begin && end < raw.size() && raw[end] == ';') {
        append_character_reference(out, raw.substr(i, end + 1 - i));
        i = end + 1;
        continue;
      }
    }
    if (c == '\0') {
      out += kReplacementCharacter;
    } else {
      out += c;
    }
    ++i;
  }
  const std::size_t first = out.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : out.substr(first);
}

enum class ContainerKind : unsigned char {
  kBlockQuote,
  kList,
  kListItem,
  kFootnote,
  kDefinitionList,
  kDefinition,
};

// What was last added at one level of the open containers; a definition marker only counts
// after a paragraph (which becomes the term) or within a definition list.
enum class LastBlock : unsigned char {
  kNothing,
  kParagraph,
  kParagraphInDefinitionList,  // a term if a definition follows, else a paragraph
  kDefinition,
  kOther,
};

struct Container {
  ContainerKind kind;
  std::size_t indent = 0;  // list items and definitions: the columns their lines must have
  char marker = 0;         // lists: the bullet, or "." / ")" of an ordered list
  bool tight = true;       // lists and definition lists
};

class ContainerBlockWalk {
 public:
  ContainerBlockWalk(std::string_view text, CodeBlockVisitor& visitor)
      : text_(text), visitor_(visitor) {
    last_block_.push_back(LastBlock::kNothing);
  }

  void run() {
    for (std::size_t at = 0; at < text_.size() && !stopped_;) {
      const std::size_t next = parse_block(at);
      at = next > at ? next : next_line(text_, at);
    }
  }

 private:
  LastBlock& last_block() { return last_block_.back(); }
  Container* innermost() { return open_.empty() ? nullptr : &open_.back(); }
  bool innermost_is(ContainerKind kind) { return !open_.empty() && open_.back().kind == kind; }

  void push(Container container) {
    if (container.kind == ContainerKind::kBlockQuote) quote_levels_.push_back(open_.size());
    open_.push_back(container);
    last_block_.push_back(LastBlock::kNothing);
  }

  void pop() {
    const Container closed = open_.back();
    open_.pop_back();
    if (closed.kind == ContainerKind::kBlockQuote) quote_levels_.pop_back();
    last_block_.pop_back();
    last_block() =
        closed.kind == ContainerKind::kDefinition ? LastBlock::kDefinition : LastBlock::kOther;
    if (closed.kind == ContainerKind::kDefinitionList ||
        (closed.kind == ContainerKind::kList && closed.tight)) {
      item_began_blank_ = false;
    }
  }

  // How many open containers, from the outermost, the line at `cursor` continues; the cursor
  // ends past their prefixes.
  std::size_t match_containers(LineCursor& cursor) const {
    std::size_t matched = 0;
    for (const Container& container : open_) {
      // At the line's end every container but a block quote goes on, so a blank line costs
      // no step per container, however deep the lists nest.
      if (cursor.columns_left == 0 && cursor.at_end_of_line()) {
        const auto quote = std::lower_bound(quote_levels_.begin(), quote_levels_.end(), matched);
        return quote == quote_levels_.end() ? open_.size() : *quote;
      }
      switch (container.kind) {
        case ContainerKind::kBlockQuote: {
          const LineCursor before = cursor;
          cursor.skip_columns(3);
          if (!cursor.skip_block_quote_marker()) {
            cursor = before;
            return matched;
          }
          break;
        }
        case ContainerKind::kListItem:
        case ContainerKind::kDefinition: {
          const LineCursor before = cursor;
          if (!cursor.skip_columns(container.indent) && !cursor.at_end_of_line()) {
            cursor = before;
            return matched;
          }
          break;
        }
        default:  // lists, definition lists and footnotes need no prefix
          break;
      }
      ++matched;
    }
    return matched;
  }

  // A list item may begin with at most one blank line.
  void close_empty_item() {
    if (item_began_blank_ && last_line_blank_ &&
        (innermost_is(ContainerKind::kListItem) || innermost_is(ContainerKind::kDefinition))) {
      pop();
    }
    item_began_blank_ = false;
  }

  void close_list() {
    close_empty_item();
    if (innermost_is(ContainerKind::kList) || innermost_is(ContainerKind::kDefinitionList)) pop();
    if (last_line_blank_) {
      if (open_.size() >= 2) {
        Container& grandparent = open_[open_.size() - 2];
        if (grandparent.kind == ContainerKind::kList ||
            grandparent.kind == ContainerKind::kDefinitionList) {
          grandparent.tight = false;
        }
      }
      last_line_blank_ = false;
    }
  }

  void continue_list(char marker) {
    close_empty_item();
    if (Container* parent = innermost()) {
      if (parent->kind == ContainerKind::kList && parent->marker == marker) {
        if (last_line_blank_) {
          parent->tight = false;
          last_line_blank_ = false;
        }
        return;
      }
      close_list();
    }
    last_block() = LastBlock::kOther;
    push(Container{ContainerKind::kList, 0, marker});
    last_line_blank_ = false;
  }

  struct Marker {
    char kind;
    std::size_t indent;
  };

  // A list item marker at the cursor, which must be past `outer` columns of indentation; the
  // item's lines then need `indent` columns.
  std::optional<Marker> scan_list_marker(LineCursor& cursor, std::size_t outer) {
    const LineCursor before = cursor;
    const std::string_view text = cursor.text;
    if (cursor.pos < text.size()) {
      const char c = text[cursor.pos];
      if (c == '-' || c == '+' || c == '*') {
        if (!thematic_breaks_.starts_at(text, cursor.pos)) {
          ++cursor.pos;
          if (cursor.skip_columns(1) || cursor.at_end_of_line()) {
            return finish_marker(cursor, c, outer + 2);
          }
        }
      } else if (is_digit(c)) {
        const std::size_t first = cursor.pos;
        for (std::size_t i = first + 1; i < text.size() && i - first < 10; ++i) {
          if (is_digit(text[i])) continue;
          if (text[i] != '.' && text[i] != ')') break;
          cursor.pos = i + 1;
          if (cursor.skip_columns(1) || cursor.at_end_of_line()) {
            return finish_marker(cursor, text[i], outer + 2 + (i - first));
          }
          break;
        }
      }
    }
    cursor = before;
    return std::nullopt;
  }

  // Up to four more blanks belong to the marker; five or more start an indented code block
  // and only the first counts.
  static Marker finish_marker(LineCursor& cursor, char kind, std::size_t indent) {
    if (blank_rest(cursor.text, cursor.pos)) return Marker{kind, indent};
    const LineCursor after_marker = cursor;
    const std::size_t blanks = cursor.skip_columns_up_to(4);
    if (blanks < 4) {
      indent += blanks;
    } else {
      cursor = after_marker;
    }
    return Marker{kind, indent};
  }

  // A ":" definition marker; like a list marker, but no blank is needed after the colon.
  static std::optional<std::size_t> scan_definition_marker(LineCursor& cursor, std::size_t outer) {
    if (!cursor.skip_char(':')) return std::nullopt;
    const LineCursor after_colon = cursor;
    if (cursor.skip_columns(5)) {
      cursor = after_colon;
      return outer + 1 + cursor.skip_columns_up_to(1);
    }
    cursor = after_colon;
    return outer + 1 + cursor.skip_columns_up_to(5);
  }

  static bool scan_task_marker(LineCursor& cursor) {
    const LineCursor before = cursor;
    const std::string_view text = cursor.text;
    cursor.skip_columns_up_to(3);
    if (cursor.skip_char('[') && cursor.pos < text.size() &&
        (is_space_within_line(text[cursor.pos]) || text[cursor.pos] == 'x' ||
         text[cursor.pos] == 'X')) {
      ++cursor.pos;
      if (cursor.skip_char(']') && cursor.pos < text.size() && is_ascii_space(text[cursor.pos])) {
        return true;
      }
    }
    cursor = before;
    return false;
  }

  // "[!NOTE]" and its kin alone on a block quote's first line; the cursor moves past the line.
  static bool scan_alert_tag(LineCursor& cursor) {
    const std::string_view text = cursor.text;
    if (text.substr(cursor.pos, 2) != "[!") return false;
    constexpr std::array<std::string_view, 5> kAlerts{"note", "tip", "important", "warning",
                                                      "caution"};
    for (const std::string_view alert : kAlerts) {
      const std::size_t close = cursor.pos + 2 + alert.size();
      if (close >= text.size() || text[close] != ']') continue;
      if (!equals_ignoring_case(text.substr(cursor.pos + 2, alert.size()), alert)) continue;
      if (const std::optional<std::size_t> rest = blank_rest(text, close + 1)) {
        cursor.pos = close + 1 + *rest;
        return true;
      }
    }
    return false;
  }

  // Where the body rows of a table start, when the line at `at` is a table's header: the next
  // line, within all open containers, is a delimiter row with as many columns.
  std::optional<std::size_t> table_body_start(std::size_t at) {
    const std::size_t header = header_columns(text_, at);
    if (header == 0) return std::nullopt;
    const std::size_t line_end = next_line(text_, at);
    if (line_end >= text_.size()) return std::nullopt;
    LineCursor next(text_, line_end);
    if (match_containers(next) < open_.size()) return std::nullopt;
    if (delimiter_row_columns(text_, next.pos) != header) return std::nullopt;
    return next_line(text_, next.pos);
  }

  // Rows go on while all containers do (no lazy rows) and nothing ends a paragraph; a row
  // without cells ends the table too.
  std::size_t table_rows(std::size_t at) {
    last_block() = LastBlock::kOther;
    while (at < text_.size()) {
      LineCursor cursor(text_, at);
      const std::size_t matched = match_containers(cursor);
      if (matched < open_.size()) return at;
      cursor.skip_all_blanks();
      if (ends_paragraph(cursor.pos, true, matched, false, false)) return at;
      std::size_t cells = cursor.pos;
      if (text_[cells] == '|') ++cells;
      while (cells < text_.size() && is_space_within_line(text_[cells])) ++cells;
      if (at_line_end(text_, cells)) return at;
      at = next_line(text_, cursor.pos);
    }
    return at;
  }

  bool ends_paragraph(std::size_t at, bool all_open, std::size_t matched, bool in_paragraph,
                      bool table_may_interrupt = true) {
    if (at_line_end(text_, at)) return true;
    if (thematic_break(text_, at) || atx_heading(text_, at) || code_fence(text_, at)) return true;
    const char c = text_[at];
    if (c == '>') return true;
    if (const std::optional<ItemStart> item = list_item_start(text_, at)) {
      if (!all_open) return true;
      if ((!item->ordered || item->number == 1) && !blank_rest(text_, item->after_marker)) {
        return true;
      }
    }
    if (c == '<' && (html_block_end_text(text_, at) || html_block_tag_start(text_, at))) {
      return true;
    }
    if (c == ':' &&
        ((all_open && in_paragraph) ||
         (matched < open_.size() && open_[matched].kind == ContainerKind::kDefinition))) {
      return true;
    }
    if (footnote_content_start(text_, at)) return true;
    // A table whose header line begins with a pipe may interrupt a paragraph.
    return table_may_interrupt && c == '|' && table_body_start(at).has_value();
  }

  // One block that starts at the line at `start`, with the containers it opens; returns where
  // the next block starts.
  std::size_t parse_block(std::size_t start) {
    LineCursor cursor(text_, start);
    const std::size_t matched = match_containers(cursor);
    while (open_.size() > matched) pop();
    // A footnote of the older syntax ends at the first block after a blank line.
    if (innermost_is(ContainerKind::kFootnote) && last_line_blank_) pop();

    for (;;) {
      const LineCursor before = cursor;
      const std::size_t outer = cursor.skip_columns_up_to(kCodeIndent);
      if (outer >= kCodeIndent) {
        cursor = before;
        break;
      }
      if (const std::optional<std::size_t> content = footnote_content_start(text_, cursor.pos)) {
        close_list();
        if (innermost_is(ContainerKind::kFootnote)) pop();
        last_block() = LastBlock::kOther;
        push(Container{ContainerKind::kFootnote});
        // A label line with nothing after the colon lets the next line start the content,
        // whatever that line's prefixes.
        std::size_t content_at = *content;
        if (const std::optional<std::size_t> rest = blank_rest(text_, content_at)) {
          content_at += *rest;
        }
        cursor = LineCursor(text_, content_at);
        continue;
      }
      if (const std::optional<Marker> marker = scan_list_marker(cursor, outer)) {
        continue_list(marker->kind);
        last_block() = LastBlock::kOther;
        push(Container{ContainerKind::kListItem, marker->indent});
        if (const std::optional<std::size_t> rest = blank_rest(text_, cursor.pos)) {
          item_began_blank_ = true;
          return cursor.pos + *rest;
        }
        LineCursor task = cursor;
        if (scan_task_marker(task)) {
          if (const std::optional<std::size_t> rest = blank_rest(text_, task.pos)) {
            last_block() = LastBlock::kOther;
            item_began_blank_ = true;
            return task.pos + *rest;
          }
          task.skip_all_blanks();
          return parse_paragraph(task.pos);
        }
        continue;
      }
      const LastBlock last = last_block();
      if (last == LastBlock::kParagraph || last == LastBlock::kParagraphInDefinitionList ||
          last == LastBlock::kDefinition) {
        if (const std::optional<std::size_t> indent = scan_definition_marker(cursor, outer)) {
          open_definition(*indent);
          if (const std::optional<std::size_t> rest = blank_rest(text_, cursor.pos)) {
            item_began_blank_ = true;
            return cursor.pos + *rest;
          }
          continue;
        }
      }
      if (cursor.skip_block_quote_marker()) {
        LineCursor tag = cursor;
        const bool alert = scan_alert_tag(tag);
        close_list();
        last_block() = LastBlock::kOther;
        push(Container{ContainerKind::kBlockQuote});
        if (alert) {
          // The alert line acts as a paragraph that the next line may continue lazily.
          const std::size_t next = tag.pos;
          LineCursor lazy(text_, next);
          const std::size_t lazy_matched = match_containers(lazy);
          if (!lazy.skip_columns(kCodeIndent) &&
              ends_paragraph(lazy.pos, lazy_matched == open_.size(), lazy_matched, false)) {
            return next;
          }
          cursor = lazy;
          cursor.skip_all_blanks();
          break;
        }
        continue;
      }
      cursor = before;
      break;
    }

    if (const std::optional<std::size_t> rest = blank_rest(text_, cursor.pos)) {
      Container* parent = innermost();
      if (parent == nullptr) {
        last_line_blank_ = true;
      } else if (parent->kind == ContainerKind::kBlockQuote) {
        // a blank line inside a block quote does not count as one
      } else if ((parent->kind == ContainerKind::kListItem ||
                  parent->kind == ContainerKind::kDefinition) &&
                 item_began_blank_) {
        // An item that began with a blank line and has another one stays empty; it nests
        // nothing, so later lines need no indentation to be looked at.
        last_line_blank_ = true;
        parent->indent = 0;
      } else {
        last_line_blank_ = true;
      }
      return cursor.pos + *rest;
    }

    const std::size_t indent = cursor.skip_columns_up_to(kCodeIndent);
    if (indent == kCodeIndent) {
      close_list();
      return indented_code(cursor);
    }
    const std::size_t at = cursor.pos;
    if (text_[at] == '<') {
      if (const std::optional<std::string_view> end = html_block_end_text(text_, at)) {
        close_list();
        return html_block_until(at, *end);
      }
      if (html_block_tag_start(text_, at) || html_block_complete_tag(text_, at)) {
        close_list();
        return html_block_until_blank_line(at);
      }
    }
    if (thematic_break(text_, at) || atx_heading(text_, at)) {
      close_list();
      last_block() = LastBlock::kOther;
      return next_line(text_, at);
    }
    if (const std::optional<Fence> fence = code_fence(text_, at)) {
      close_list();
      return fenced_code(at, indent, *fence);
    }
    return parse_paragraph(at);
  }

  void open_definition(std::size_t indent) {
    LastBlock& last = last_block();
    if (last == LastBlock::kParagraph) {
      // The paragraph becomes the term of a new definition list.
      last = LastBlock::kOther;
      push(Container{ContainerKind::kDefinitionList});
    }
    last_block() = LastBlock::kDefinition;
    if (last_line_blank_) {
      open_.back().tight = false;
      last_line_blank_ = false;
    }
    push(Container{ContainerKind::kDefinition, indent});
  }

  std::size_t parse_paragraph(std::size_t start) {
    LastBlock kind = LastBlock::kParagraph;
    if (innermost_is(ContainerKind::kDefinitionList) &&
        (last_block() == LastBlock::kNothing || last_block() == LastBlock::kDefinition)) {
      last_line_blank_ = false;
      kind = LastBlock::kParagraphInDefinitionList;
    } else {
      close_list();
    }
    last_block() = kind;
    if (const std::optional<std::size_t> rows = table_body_start(start)) {
      if (kind == LastBlock::kParagraphInDefinitionList) close_list();
      return table_rows(*rows);
    }

    for (std::size_t at = start;;) {
      const std::size_t line_end = next_line(text_, at);
      if (line_end >= text_.size()) return line_end;
      LineCursor cursor(text_, line_end);
      const std::size_t matched = match_containers(cursor);
      const bool all_open = matched == open_.size();
      if (!cursor.skip_columns(kCodeIndent)) {
        if (all_open) {
          if (const std::optional<std::size_t> underline = setext_underline(text_, cursor.pos)) {
            last_block() = LastBlock::kOther;
            if (kind == LastBlock::kParagraphInDefinitionList) close_list();
            return cursor.pos + *underline;
          }
        }
        if (ends_paragraph(cursor.pos, all_open, matched, true)) return line_end;
      }
      cursor.skip_all_blanks();
      if (cursor.at_end_of_line()) return line_end;
      at = cursor.pos;  // a continuation line, lazy when not all containers go on
    }
  }

  // Every line end (LF, CR LF or a lone CR) is delivered as "\n", as md4c's walk does.
  void emit_code_line(std::size_t columns, std::size_t from, std::size_t to) {
    std::string_view line = text_.substr(from, to - from);
    bool ends_line = false;
    if (line.ends_with("\r\n")) {
      line.remove_suffix(2);
      ends_line = true;
    } else if (line.ends_with('\r')) {
      line.remove_suffix(1);
      ends_line = true;
    } else if (line.ends_with('\n')) {
      if (columns == 0 && line.find('\0') == std::string_view::npos) {
        visitor_.on_code_text(line);
        return;
      }
      line.remove_suffix(1);
      ends_line = true;
    }
    if (columns == 0 && !ends_line && line.find('\0') == std::string_view::npos) {
      if (!line.empty()) visitor_.on_code_text(line);
      return;
    }
    std::string copy(columns, ' ');
    for (const char c : line) {
      if (c == '\0') {
        copy += kReplacementCharacter;
      } else {
        copy += c;
      }
    }
    if (ends_line) copy += '\n';
    if (!copy.empty()) visitor_.on_code_text(copy);
  }

  void end_code_block() {
    if (!visitor_.on_code_block_end()) stopped_ = true;
  }

  std::size_t fenced_code(std::size_t at, std::size_t indent, Fence fence) {
    std::size_t info_begin = at + fence.length;
    while (info_begin < text_.size() && is_space_within_line(text_[info_begin])) ++info_begin;
    std::size_t line_end = next_line(text_, info_begin);
    std::size_t info_end = line_end;
    while (info_end > info_begin && is_ascii_space(text_[info_end - 1])) --info_end;
    const std::string info = decode_info_string(text_.substr(info_begin, info_end - info_begin));
    last_block() = LastBlock::kOther;
    visitor_.on_code_block_start(CodeBlockStart{true, info});

    std::size_t at_line = line_end;
    while (at_line < text_.size()) {
      LineCursor cursor(text_, at_line);
      if (match_containers(cursor) < open_.size()) break;  // the line belongs to an outer block
      cursor.skip_columns(indent);
      LineCursor closing = cursor;
      if (!closing.skip_columns(kCodeIndent - indent)) {
        if (const std::optional<std::size_t> length = closing_fence(text_, closing.pos, fence)) {
          end_code_block();
          return closing.pos + *length;
        }
      }
      const std::size_t end = next_line(text_, cursor.pos);
      emit_code_line(cursor.columns_left, cursor.pos, end);
      at_line = end;
    }
    end_code_block();
    return at_line;
  }

  std::size_t indented_code(LineCursor cursor) {
    last_block() = LastBlock::kOther;
    visitor_.on_code_block_start(CodeBlockStart{false, {}});
    last_line_blank_ = false;
    // Blank lines at its end are no part of the block; they wait for a later content line.
    std::vector<std::pair<std::size_t, std::size_t>> held_blank_lines;
    std::size_t line_end;
    for (;;) {
      line_end = next_line(text_, cursor.pos);
      if (last_line_blank_) {
        held_blank_lines.emplace_back(cursor.pos, line_end);
      } else {
        for (const auto& [from, to] : held_blank_lines) emit_code_line(0, from, to);
        held_blank_lines.clear();
        emit_code_line(cursor.columns_left, cursor.pos, line_end);
      }
      LineCursor next(text_, line_end);
      if (match_containers(next) < open_.size() ||
          !(next.skip_columns(kCodeIndent) || next.at_end_of_line()) || next.pos >= text_.size()) {
        break;
      }
      cursor = next;
      last_line_blank_ = blank_rest(text_, cursor.pos).has_value();
    }
    end_code_block();
    return line_end;
  }

  std::size_t html_block_until(std::size_t at, std::string_view end_text) {
    last_block() = LastBlock::kOther;
    for (std::size_t line_begin = at;;) {
      const std::size_t line_end = next_line(text_, line_begin);
      LineCursor next(text_, line_end);
      if (match_containers(next) < open_.size()) return line_end;
      if (text_.substr(line_begin, line_end - line_begin).find(end_text) !=
          std::string_view::npos) {
        return line_end;
      }
      if (next.pos >= text_.size()) return line_end;
      line_begin = next.pos;
    }
  }

  std::size_t html_block_until_blank_line(std::size_t at) {
    last_block() = LastBlock::kOther;
    for (std::size_t line_begin = at;;) {
      const std::size_t line_end = next_line(text_, line_begin);
      LineCursor next(text_, line_end);
      if (match_containers(next) < open_.size() || next.at_end_of_line() ||
          next.pos >= text_.size() || blank_rest(text_, next.pos)) {
        return line_end;
      }
      line_begin = next.pos;
    }
  }

  std::string_view text_;
  CodeBlockVisitor& visitor_;
  std::vector<Container> open_;
  std::vector<LastBlock> last_block_;      // one entry per level: the root, then each container
  std::vector<std::size_t> quote_levels_;  // where in open_ the block quotes stand, ascending
  ThematicBreakLookup thematic_breaks_;
  bool item_began_blank_ = false;  // the newest list item or definition began blank
  bool last_line_blank_ = false;
  bool stopped_ = false;
};

}  // namespace

bool may_hold_footnote_or_definition(std::string_view markdown) {
  if (markdown.find("[^") != std::string_view::npos) return true;
  // Colons are looked up at memchr speed; only blanks and quote markers may stand before a
  // definition marker on its line.
  for (std::size_t colon = markdown.find(':'); colon != std::string_view::npos;
       colon = markdown.find(':', colon + 1)) {
    std::size_t before = colon;
    while (before > 0 && (is_blank(markdown[before - 1]) || markdown[before - 1] == '>')) {
      --before;
    }
    if (before == 0 || is_line_end(markdown[before - 1])) return true;
  }
  return false;
}

void visit_code_blocks_with_containers(std::string_view markdown, CodeBlockVisitor& visitor) {
  ContainerBlockWalk(markdown, visitor).run();
}

}  // namespace ornifen::models
