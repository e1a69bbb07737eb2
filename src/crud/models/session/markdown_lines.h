// The characters, lines and columns that Markdown's block structure is read in, for the line
// classifiers and the block walk of the card extraction only (markdown_line_classifiers,
// markdown_container_blocks). Pure functions over one text; no state between calls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ornifen::models::markdown {

// Block structure counts a tab to the next multiple of four columns.
inline constexpr std::size_t kTabStop = 4;
// Four columns of indentation make indented code, or content of a list item.
inline constexpr std::size_t kCodeIndent = 4;

// Spaces and tabs are the only blanks of block structure (a form feed is text).
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool is_line_end(char c) { return c == '\n' || c == '\r'; }
constexpr bool is_blank_or_line_end(char c) { return is_blank(c) || is_line_end(c); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_letter_or_digit(char c) { return is_letter(c) || is_digit(c); }
constexpr bool is_ascii_punctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}
constexpr char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

// Where the next line begins: past the line end (LF, CR LF or a lone CR) of the line at `at`.
inline std::size_t next_line(std::string_view text, std::size_t at) {
  while (at < text.size() && !is_line_end(text[at])) ++at;
  if (at < text.size()) {
    at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
  }
  return at;
}

// Where the line at `at` ends, before its line end.
inline std::size_t line_end_at(std::string_view text, std::size_t at) {
  while (at < text.size() && !is_line_end(text[at])) ++at;
  return at;
}

inline bool at_line_end(std::string_view text, std::size_t at) {
  return at >= text.size() || is_line_end(text[at]);
}

// The length of the blanks and the line end (or the end of the text) at `at`, when the rest of
// the line holds nothing else.
inline std::optional<std::size_t> blank_rest(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i < text.size() && !is_line_end(text[i])) return std::nullopt;
  return next_line(text, i) - at;
}

inline void skip_blanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
}

// The start of a line as block structure reads it, column by column (CommonMark 2.2 Tabs): a
// tab counts as the blanks up to the next tab stop, and a tab only partly taken leaves the rest
// of its columns for the next step, as blanks (a list item's content may begin in the middle
// of a tab).
struct LineCursor {
  std::string_view text;
  std::size_t pos;
  std::size_t tab_origin;
  std::size_t columns_left = 0;  // of a tab that the last step took only partly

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
        const std::size_t width = kTabStop - (pos - tab_origin) % kTabStop;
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
  // One column for each of up to `count` blank characters (the rest of a partly taken tab
  // counting as one): how a fence's indentation comes off its content lines.
  void skip_blank_characters_by_a_column(std::size_t count) {
    for (; count > 0; --count) {
      if (columns_left == 0 && (pos >= text.size() || !is_blank(text[pos]))) return;
      take_columns(1);
    }
  }
  // The blank characters before the next other character, the rest of a partly taken tab
  // counting as one.
  std::size_t blank_characters_ahead() const {
    std::size_t end = pos;
    skip_blanks(text, end);
    return end - pos + (columns_left > 0 ? 1 : 0);
  }
  void skip_all_blanks() {
    columns_left = 0;
    skip_blanks(text, pos);
  }
  bool at_end_of_line() const { return at_line_end(text, pos); }
  bool skip_char(char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  }
};

}  // namespace ornifen::models::markdown
