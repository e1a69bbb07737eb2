// What one line of a note is, for the block walk of the card extraction only
// (markdown_container_blocks.cpp): each rule of CommonMark 0.31.2 and of the extensions that
// the extraction's parser switches on, next to the section it implements. Each reads the line
// from a position past the prefixes of its containers and changes nothing; pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crud/models/session/markdown_lines.h"

namespace ornifen::models::markdown {

// CommonMark 4.1 Thematic breaks: three or more of one of "*", "-", "_", blanks between them
// allowed, nothing else on the line. The length of the line with its line end.
std::optional<std::size_t> thematic_break(std::string_view text, std::size_t at);

// The same question asked for many positions of one line (each nested list marker asks),
// without scanning the rest of the line each time.
class ThematicBreakLookup {
 public:
  bool starts_at(std::string_view text, std::size_t at);

 private:
  std::size_t line_from_ = 1;
  std::size_t line_end_ = 0;
  std::size_t tail_ = 0;
  char mark_ = 0;
};

// CommonMark 4.2 ATX headings: one to six "#", then a blank or the line end.
bool atx_heading(std::string_view text, std::size_t at);

// CommonMark 4.3 Setext headings: a line of "=" or of "-" under a paragraph, blanks after it
// allowed. The length of the line with its line end.
std::optional<std::size_t> setext_underline(std::string_view text, std::size_t at);

// CommonMark 4.5 Fenced code blocks: three or more backticks or tildes; the info string of a
// backtick fence holds no backtick.
struct Fence {
  char mark;
  std::size_t length;
};
std::optional<Fence> opening_fence(std::string_view text, std::size_t at);

// A closing fence for `fence`: at least as long, of the same character, followed only by
// blanks. The length of the line with its line end.
std::optional<std::size_t> closing_fence(std::string_view text, std::size_t at, Fence fence);

// The info string of the opening fence whose marks end at `after_marks`: the rest of the line
// trimmed of blanks, then its backslash escapes and numeric character references resolved
// (named references stay as written: none stands for a letter, so none makes "toml"), NUL as
// U+FFFD.
std::string fence_info_string(std::string_view text, std::size_t after_marks);

// CommonMark 4.6 HTML blocks. The seven kinds of start condition, and the end condition of
// the first five (kinds 6 and 7 end at a blank line).
enum class HtmlBlockKind : unsigned char {
  kRawText,      // 1: <pre, <script, <style, <textarea
  kComment,      // 2: <!--
  kInstruction,  // 3: <?
  kDeclaration,  // 4: <! and a letter
  kCdata,        // 5: <![CDATA[
  kBlockTag,     // 6: an open or closing tag of a block-level element name
  kCompleteTag,  // 7: any complete open or closing tag alone on its line
};
// The kind of HTML block that starts at the "<" at `at`, if any. Kind 7 cannot interrupt a
// paragraph: `after_paragraph` leaves it out.
std::optional<HtmlBlockKind> html_block_start(std::string_view text, std::size_t at,
                                              bool after_paragraph);
// Whether the line [from, to) meets the end condition of a block of kind 1 to 5: kind 1 ends
// at any of "</pre>", "</script>", "</style>", "</textarea>", in any case.
bool ends_html_block(HtmlBlockKind kind, std::string_view line);

// CommonMark 4.7 Link reference definitions: where the definitions at the start of
// `paragraph` (its lines without their prefixes, each ended by "\n") end, 0 when it starts
// with none. A paragraph of nothing else is no paragraph, so a setext underline under it
// makes no heading.
std::size_t after_link_reference_definitions(std::string_view paragraph);

// CommonMark 5.2 List items: a bullet ("-", "+", "*"), or one to nine digits and "." or ")",
// then a blank or the line end.
struct ListMarker {
  bool ordered;
  std::uint64_t number;
  char delimiter;            // the bullet, or "." / ")"
  std::size_t after_marker;  // the position right after it
};
std::optional<ListMarker> list_marker(std::string_view text, std::size_t at);

// CommonMark 5.1 Block quotes: ">" and the one blank after it, which may be a column of a tab.
bool skip_block_quote_marker(LineCursor& cursor);

// GitHub-style task lists: "[ ]", "[x]" or "[X]" and a blank, at the start of a list item; the
// cursor moves past the box when it is one.
bool skip_task_box(LineCursor& cursor);

// GitHub-style block-quote alerts: "[!NOTE]", "[!TIP]", "[!IMPORTANT]", "[!WARNING]" or
// "[!CAUTION]", in any case, alone on a block quote's first line; the cursor moves past the
// line when it is one.
bool skip_alert_line(LineCursor& cursor);

// GitHub-style tables: the cells of a header line (its pipes, a pipe after a backslash being
// text, less a leading one, plus one unless the last stands at the line's end; 0 when it has
// no pipe), and of a delimiter row ("| :-- | --: |"; 0 when the line is none).
std::size_t table_header_cells(std::string_view text, std::size_t at);
std::size_t table_delimiter_cells(std::string_view text, std::size_t at);
// A body row with no cell (only a pipe and blanks) ends a table.
bool is_empty_table_row(std::string_view text, std::size_t at);

// Footnotes in the older syntax: "[^label]:" where the label is one to 999 characters on one
// line, not all blank, without "[" unless escaped. Where the definition's content begins.
std::optional<std::size_t> footnote_definition_content(std::string_view text, std::size_t at);

// Definition lists: ":" and up to four blanks (five or more: one, and the rest begins indented
// code), no blank needed after the colon. The columns that the definition's lines need, with
// `before` columns of indentation in front of the colon; the cursor moves past the marker.
std::optional<std::size_t> skip_definition_marker(LineCursor& cursor, std::size_t before);

// Metadata blocks at the very start of a note: "---" (ended by "---" or "...") or "+++" (ended
// by "+++"), the opening line followed by a line that is not blank. What follows the block;
// all of `markdown` when it has none or the block is never closed.
std::string_view after_leading_metadata_block(std::string_view markdown);

}  // namespace ornifen::models::markdown
