/*
 * Recognizes Markdown block starts and ends at a given offset for the container walk. It covers
 * thematic breaks, headings, setext underlines, fences, HTML blocks, list markers, task boxes,
 * alerts, table rows, footnote labels, definition markers, link reference definitions and the
 * leading metadata block. Most functions take the whole text plus an offset and find line ends
 * themselves, returning a length or end offset that the caller adds to its position, or nothing
 * when the construct is absent. ThematicBreakLookup is the one piece with state: it keeps one
 * line's trailing run so that repeated checks along the same line need no new scan. The raw-text
 * tag table serves both the HTML start test and its end test.
 */
#include "crud/models/session/markdown_line_classifiers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "crud/models/session/character_references.h"

namespace ornifen::models::markdown {
namespace {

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

// Whether `name` is one of kRawTextTags (kind 1), in any case.
constexpr std::array<std::string_view, 4> kRawTextTags{"pre", "script", "style", "textarea"};

bool is_raw_text_tag(std::string_view name) {
  return std::any_of(kRawTextTags.begin(), kRawTextTags.end(),
                     [&](std::string_view tag) { return equals_ignoring_case(name, tag); });
}

// Kind 6: "<" or "</", a block-level tag name in any case, then a blank, the line end, ">"
// or "/>".
bool html_block_tag_start(std::string_view text, std::size_t at) {
  // Starts past the '<'; a leading '/' is accepted, so closing block tags open kind 6 too.
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '/') ++i;
  const std::size_t name_begin = i;
  while (i < text.size() && is_letter_or_digit(text[i]) && i - name_begin <= 10) ++i;
  // At most 11 characters are read and lowered; the longest block tag has 10, so "<blockquotes"
  // reads 11 and fails the search.
  std::string name;
  for (std::size_t j = name_begin; j < i; ++j) name += lower(text[j]);
  // kBlockTags must stay sorted for this search; an empty name, as in "< div", never matches.
  if (!std::binary_search(kBlockTags.begin(), kBlockTags.end(), std::string_view(name))) {
    return false;
  }
  // The name must end here: at the text's end, a blank, a line end or '>'; "<div-x" stops at '-'
  // and fails.
  if (i >= text.size() || is_blank_or_line_end(text[i]) || text[i] == '>') return true;
  return text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>';
}

// Kind 7: a complete open tag (attributes and all) of any name but the raw-text ones, or a
// complete closing tag of any name, alone on its line with blanks.
bool html_block_complete_tag(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  const bool closing = i < text.size() && text[i] == '/';
  if (closing) ++i;
  // Both open and closing tag names must begin with a letter; hyphens may follow.
  if (i >= text.size() || !is_letter(text[i])) return false;
  const std::size_t name_begin = i;
  while (i < text.size() && (is_letter_or_digit(text[i]) || text[i] == '-')) ++i;
  // Refuses open tags named like raw-text tags, such as "<pre/>", which html_block_start did not
  // take as kind 1 because '/' follows the name.
  if (!closing && is_raw_text_tag(text.substr(name_begin, i - name_begin))) return false;
  if (!closing) {
    // Each pass skips blanks and stops at '/' or '>'; otherwise an attribute must follow, and only
    // after at least one blank.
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
      // The value is optional; without '=' the loop moves on with i already past the attribute
      // name.
      std::size_t value = i;
      skip_blanks(text, value);
      if (value >= text.size() || text[value] != '=') continue;
      ++value;
      skip_blanks(text, value);
      if (value >= text.size()) return false;
      // A quoted value must close on the same line, since a line end stops the scan and fails the
      // tag.
      if (text[value] == '"' || text[value] == '\'') {
        const char quote = text[value];
        std::size_t end = value + 1;
        while (end < text.size() && text[end] != quote && !is_line_end(text[end])) ++end;
        if (end >= text.size() || text[end] != quote) return false;
        i = end + 1;
      } else {
        // An unquoted value is a non-empty run free of blanks, line ends and the listed
        // characters, so "a=>" fails.
        std::size_t end = value;
        while (end < text.size() && !is_blank_or_line_end(text[end]) &&
               std::string_view("\"'=<>`").find(text[end]) == std::string_view::npos) {
          ++end;
        }
        if (end == value) return false;
        i = end;
      }
    }
    if (i < text.size() && text[i] == '/') ++i;
  } else {
    // A closing tag takes no attributes, only blanks before '>'.
    skip_blanks(text, i);
  }
  if (i >= text.size() || text[i] != '>') return false;
  // Nothing but blanks may follow the tag, so "<span> text" is no kind 7 start.
  return blank_rest(text, i + 1).has_value();
}

}  // namespace

// Counts three or more of one mark among blanks, for example "- - -" counts 3. Returns the length
// up to the next line's start.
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

// Rescans only when `at` lies outside the cached span starting at the last rescanned offset.
// Scanning back from the line end, blanks are skipped, and tail_ stops where a second kind of
// non-blank appears. For "- * * *" the tail begins after '-', so offset 0 is rejected cheaply
// while offset 2 goes on to the full check.
bool ThematicBreakLookup::starts_at(std::string_view text, std::size_t at) {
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

// Counting stops at seven '#', so "#######" gives level 7 and fails.
bool atx_heading(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && text[i] == '#' && i - at < 7) ++i;
  const std::size_t level = i - at;
  if (level == 0 || level > 6) return false;
  return i >= text.size() || is_blank(text[i]) || is_line_end(text[i]);
}

// A run of one mark followed only by blanks; "- -" fails because the rest after the first '-' is
// not blank.
std::optional<std::size_t> setext_underline(std::string_view text, std::size_t at) {
  if (at >= text.size() || (text[at] != '=' && text[at] != '-')) return std::nullopt;
  std::size_t i = at;
  while (i < text.size() && text[i] == text[at]) ++i;
  const std::optional<std::size_t> rest = blank_rest(text, i);
  if (!rest) return std::nullopt;
  return i - at + *rest;
}

// A backtick fence's info string may hold no backtick, so "``` a`b" is no fence; tilde fences
// allow backticks.
std::optional<Fence> opening_fence(std::string_view text, std::size_t at) {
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

// Any run at least as long closes the fence, so five backticks close a fence opened with three.
// Only blanks may follow.
std::optional<std::size_t> closing_fence(std::string_view text, std::size_t at, Fence fence) {
  std::size_t i = at;
  while (i < text.size() && text[i] == fence.mark) ++i;
  if (i - at < fence.length) return std::nullopt;
  const std::optional<std::size_t> rest = blank_rest(text, i);
  if (!rest) return std::nullopt;
  return i - at + *rest;
}

// Trims the blanks on both sides, then decodes escapes and numeric references character by
// character.
std::string fence_info_string(std::string_view text, std::size_t after_marks) {
  std::size_t begin = after_marks;
  skip_blanks(text, begin);
  std::size_t end = line_end_at(text, begin);
  while (end > begin && is_blank(text[end - 1])) --end;
  const std::string_view raw = text.substr(begin, end - begin);
  std::string out;
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    // A backslash before ASCII punctuation keeps only the punctuation, so "\{" becomes "{"; other
    // backslashes stay.
    if (c == '\\' && i + 1 < raw.size() && is_ascii_punctuation(raw[i + 1])) {
      out += raw[i + 1];
      i += 2;
      continue;
    }
    // Takes "&#" with up to 7 decimal digits or "&#x" with up to 6 hex digits, closed by ';'. For
    // example "&#65;" goes to append_character_reference, while "&#;" and "&amp;" stay as typed.
    if (c == '&' && i + 2 < raw.size() && raw[i + 1] == '#') {
      const bool hex = raw[i + 2] == 'x' || raw[i + 2] == 'X';
      std::size_t digits_end = i + (hex ? 3 : 2);
      const std::size_t digits_begin = digits_end;
      while (digits_end < raw.size() && digits_end - digits_begin < (hex ? 6u : 7u) &&
             (is_digit(raw[digits_end]) ||
              (hex &&
               std::string_view("abcdefABCDEF").find(raw[digits_end]) != std::string_view::npos))) {
        ++digits_end;
      }
      if (digits_end > digits_begin && digits_end < raw.size() && raw[digits_end] == ';') {
        append_character_reference(out, raw.substr(i, digits_end + 1 - i));
        i = digits_end + 1;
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
  return out;
}

// Kinds are tried in order 1 to 7. With after_paragraph set, kind 7 is skipped, because such a
// line cannot interrupt a paragraph.
std::optional<HtmlBlockKind> html_block_start(std::string_view text, std::size_t at,
                                              bool after_paragraph) {
  if (at >= text.size() || text[at] != '<') return std::nullopt;
  const std::string_view rest = text.substr(at + 1);
  for (const std::string_view tag : kRawTextTags) {
    if (rest.size() < tag.size() || !equals_ignoring_case(rest.substr(0, tag.size()), tag)) {
      continue;
    }
    // The raw-text name must end the tag name, so "<prefix" is not kind 1.
    if (rest.size() == tag.size() || is_blank_or_line_end(rest[tag.size()]) ||
        rest[tag.size()] == '>') {
      return HtmlBlockKind::kRawText;
    }
  }
  if (rest.starts_with("!--")) return HtmlBlockKind::kComment;
  if (rest.starts_with("?")) return HtmlBlockKind::kInstruction;
  if (rest.starts_with("![CDATA[")) return HtmlBlockKind::kCdata;
  if (rest.size() > 1 && rest[0] == '!' && is_letter(rest[1])) return HtmlBlockKind::kDeclaration;
  if (html_block_tag_start(text, at)) return HtmlBlockKind::kBlockTag;
  if (!after_paragraph && html_block_complete_tag(text, at)) return HtmlBlockKind::kCompleteTag;
  return std::nullopt;
}

// Checks one line. Kinds 6 and 7 end at a blank line, which the caller detects, so here they never
// end.
bool ends_html_block(HtmlBlockKind kind, std::string_view line) {
  switch (kind) {
    case HtmlBlockKind::kRawText:
      // Any "</pre>", "</script>", "</style>" or "</textarea>" in any case, anywhere in the line,
      // ends kind 1.
      for (std::size_t open = line.find("</"); open != std::string_view::npos;
           open = line.find("</", open + 1)) {
        for (const std::string_view tag : kRawTextTags) {
          const std::size_t close = open + 2 + tag.size();
          if (close < line.size() && line[close] == '>' &&
              equals_ignoring_case(line.substr(open + 2, tag.size()), tag)) {
            return true;
          }
        }
      }
      return false;
    case HtmlBlockKind::kComment:
      return line.find("-->") != std::string_view::npos;
    case HtmlBlockKind::kInstruction:
      return line.find("?>") != std::string_view::npos;
    case HtmlBlockKind::kDeclaration:
      return line.find('>') != std::string_view::npos;
    case HtmlBlockKind::kCdata:
      return line.find("]]>") != std::string_view::npos;
    case HtmlBlockKind::kBlockTag:
    case HtmlBlockKind::kCompleteTag:
      return false;
  }
  return false;
}

namespace {

// Blanks with at most one line end among them.
void skip_blanks_and_one_line_end(std::string_view text, std::size_t& at) {
  skip_blanks(text, at);
  // Only '\n' counts as a line end, since the paragraph text passed in joins its lines with '\n'.
  if (at < text.size() && text[at] == '\n') {
    ++at;
    skip_blanks(text, at);
  }
}

// One link reference definition at `at`; where it ends, past its line end.
std::optional<std::size_t> link_reference_definition(std::string_view text, std::size_t at) {
  skip_blanks(text, at);
  if (at >= text.size() || text[at] != '[') return std::nullopt;
  std::size_t i = at + 1;
  bool has_non_blank = false;
  // The label may not nest '[' and is limited to 999 characters. It needs one non-blank character,
  // and escapes are stepped over.
  for (; i < text.size() && text[i] != ']'; ++i) {
    if (text[i] == '[' || i - at > 999) return std::nullopt;
    if (text[i] == '\\' && i + 1 < text.size() && is_ascii_punctuation(text[i + 1])) ++i;
    if (!is_blank_or_line_end(text[i])) has_non_blank = true;
  }
  if (i + 1 >= text.size() || !has_non_blank || text[i + 1] != ':') return std::nullopt;
  i += 2;
  // The destination may start on the line after the colon.
  skip_blanks_and_one_line_end(text, i);
  if (i >= text.size()) return std::nullopt;
  // The destination: <...> on one line, or a run without blanks and control characters whose
  // parentheses balance.
  if (text[i] == '<') {
    for (++i; i < text.size() && text[i] != '>'; ++i) {
      if (text[i] == '<' || text[i] == '\n') return std::nullopt;
      if (text[i] == '\\' && i + 1 < text.size() && is_ascii_punctuation(text[i + 1])) ++i;
    }
    if (i >= text.size()) return std::nullopt;
    ++i;
  } else {
    // A bare destination stops at a space or control character and needs balanced parentheses:
    // "a(b)c" passes, "a(b" fails.
    const std::size_t begin = i;
    int depth = 0;
    for (; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c <= ' ' || c == 0x7f) break;
      if (c == '\\' && i + 1 < text.size() && is_ascii_punctuation(text[i + 1])) {
        ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) break;
        --depth;
      }
    }
    if (i == begin || depth != 0) return std::nullopt;
  }
  const std::size_t after_destination = i;
  // If only blanks follow the destination, the definition may end there; this is the fallback when
  // the title is absent or invalid. For "[a]: /u\n'x", the unclosed title leaves the definition
  // ending after the first line.
  std::optional<std::size_t> without_title;
  if (const std::optional<std::size_t> rest = blank_rest(text, after_destination)) {
    without_title = after_destination + *rest;
  }
  // An optional title after blanks: "...", '...' or (...), no blank line inside.
  std::size_t title = after_destination;
  skip_blanks_and_one_line_end(text, title);
  // A title needs blanks or a line end before it; directly after "<u>" no title is read.
  if (title == after_destination || title >= text.size()) return without_title;
  const char open = text[title];
  const char close = open == '(' ? ')' : open;
  if (open != '"' && open != '\'' && open != '(') return without_title;
  std::size_t j = title + 1;
  for (; j < text.size() && text[j] != close; ++j) {
    if (open == '(' && text[j] == '(') return without_title;
    if (text[j] == '\\' && j + 1 < text.size() && is_ascii_punctuation(text[j + 1])) ++j;
    // A blank line inside the title abandons it.
    if (text[j] == '\n' && blank_rest(text, j + 1)) return without_title;
  }
  if (j >= text.size()) return without_title;
  if (const std::optional<std::size_t> rest = blank_rest(text, j + 1)) return j + 1 + *rest;
  return without_title;
}

}  // namespace

// Returns the offset after the leading definitions. It equals the paragraph's size when nothing
// else is left, and the caller then reads a setext underline as text.
std::size_t after_link_reference_definitions(std::string_view paragraph) {
  std::size_t at = 0;
  while (const std::optional<std::size_t> end = link_reference_definition(paragraph, at)) {
    at = *end;
  }
  return at;
}

std::optional<ListMarker> list_marker(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  const char c = text[at];
  ListMarker marker{false, 0, c, 0};
  std::size_t after;
  if (c == '-' || c == '+' || c == '*') {
    after = at + 1;
  } else if (is_digit(c)) {
    std::size_t i = at;
    // At most 9 digits, which fit the number; a tenth digit stands where the delimiter belongs, so
    // "1234567890." fails.
    while (i < text.size() && is_digit(text[i]) && i - at < 9) {
      marker.number = marker.number * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++i;
    }
    if (i >= text.size() || (text[i] != '.' && text[i] != ')')) return std::nullopt;
    marker.ordered = true;
    marker.delimiter = text[i];
    after = i + 1;
  } else {
    return std::nullopt;
  }
  // The marker must be followed by a blank, a line end or the text's end, so "-foo" is no marker.
  if (after < text.size() && !is_blank_or_line_end(text[after])) return std::nullopt;
  marker.after_marker = after;
  return marker;
}

bool skip_block_quote_marker(LineCursor& cursor) {
  if (!cursor.skip_char('>')) return false;
  // The column after '>' is optional, so ">x" is still a quote.
  cursor.skip_columns(1);
  return true;
}

// Accepts up to three columns, then "[ ]", "[x]" or "[X]" followed by a blank or line end. On
// failure the cursor is restored.
bool skip_task_box(LineCursor& cursor) {
  const LineCursor before = cursor;
  const std::string_view text = cursor.text;
  cursor.skip_columns_up_to(3);
  if (cursor.skip_char('[') && cursor.pos < text.size() &&
      (is_blank(text[cursor.pos]) || text[cursor.pos] == 'x' || text[cursor.pos] == 'X')) {
    ++cursor.pos;
    if (cursor.skip_char(']') && cursor.pos < text.size() &&
        is_blank_or_line_end(text[cursor.pos])) {
      return true;
    }
  }
  cursor = before;
  return false;
}

// "[!" plus one of five names in any case, then "]" and only blanks. The cursor moves past the
// line end, so "[!Warning]" is consumed whole.
bool skip_alert_line(LineCursor& cursor) {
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

// Counts unescaped pipes. A leading pipe opens no cell, and a trailing pipe followed only by
// blanks adds none. "| a | b |" gives 3 - 1 = 2 cells, and "a | b" gives 1 + 1 = 2.
std::size_t table_header_cells(std::string_view text, std::size_t at) {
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

std::size_t table_delimiter_cells(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && text[i] == ' ' && i - at < 4) ++i;
  // Four spaces of indentation, or an empty line, make no delimiter row.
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
      // Every closed cell needs a '-'; ":|" returns 0.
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

// A row of only an optional pipe and blanks ends the table.
bool is_empty_table_row(std::string_view text, std::size_t at) {
  std::size_t cells = at;
  if (cells < text.size() && text[cells] == '|') ++cells;
  skip_blanks(text, cells);
  return at_line_end(text, cells);
}

// Returns the offset just past the colon of "[^label]:" on one line; for "[^1]: text" that is at +
// 5.
std::optional<std::size_t> footnote_definition_content(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) != "[^") return std::nullopt;
  constexpr std::size_t kLongestLabel = 999;
  bool has_non_blank = false;
  std::size_t i = at + 2;
  for (; i < text.size() && text[i] != ']'; ++i) {
    const char c = text[i];
    if (c == '[' || is_line_end(c) || i - at - 2 >= kLongestLabel) return std::nullopt;
    if (c == '\\' && i + 1 < text.size() && is_ascii_punctuation(text[i + 1])) ++i;
    if (!is_blank_or_line_end(c)) has_non_blank = true;
  }
  if (i + 1 >= text.size() || !has_non_blank || text[i + 1] != ':') return std::nullopt;
  return i + 2;
}

// Returns the definition's content column. Five blank columns after the colon mean indented code,
// so only one column counts: ":      x" gives before + 2. Otherwise all the blanks up to five
// count: ":  x" gives before + 3.
std::optional<std::size_t> skip_definition_marker(LineCursor& cursor, std::size_t before) {
  if (!cursor.skip_char(':')) return std::nullopt;
  const LineCursor after_colon = cursor;
  if (cursor.skip_columns(5)) {
    cursor = after_colon;
    return before + 1 + cursor.skip_columns_up_to(1);
  }
  cursor = after_colon;
  return before + 1 + cursor.skip_columns_up_to(5);
}

// Only trailing blanks are trimmed from the lines compared. For "---\ntitle: x\n---\nbody" the
// result is "body".
std::string_view after_leading_metadata_block(std::string_view markdown) {
  auto trimmed_line = [&](std::size_t begin) {
    std::size_t end = line_end_at(markdown, begin);
    while (end > begin && is_blank(markdown[end - 1])) --end;
    return markdown.substr(begin, end - begin);
  };
  const std::string_view marker = trimmed_line(0);
  if (marker != "---" && marker != "+++") return markdown;
  const std::size_t second = next_line(markdown, 0);
  // A marker with nothing or a blank line after it stays ordinary Markdown.
  if (second >= markdown.size() || trimmed_line(second).empty()) return markdown;
  for (std::size_t begin = second; begin < markdown.size(); begin = next_line(markdown, begin)) {
    const std::string_view closing = trimmed_line(begin);
    if (closing == marker || (marker == "---" && closing == "...")) {
      return markdown.substr(next_line(markdown, begin));
    }
  }
  return markdown;  // never closed: ordinary Markdown
}

}  // namespace ornifen::models::markdown
