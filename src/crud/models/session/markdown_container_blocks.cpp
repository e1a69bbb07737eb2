#include "crud/models/session/markdown_container_blocks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crud/models/session/character_references.h"
#include "crud/models/session/markdown_line_classifiers.h"

namespace ornifen::models {
namespace {

using namespace markdown;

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

// How the newest list item or definition began: one that began with a blank line may hold
// that one blank line only before its content.
enum class ItemOpening : unsigned char { kWithContent, kBlank };

// Whether the line before was blank: a blank line makes a list loose, ends a footnote of the
// older syntax, and is no part of an indented code block unless content follows it.
enum class PreviousLine : unsigned char { kContent, kBlank };

// The block whose next line may be interrupted by the start of another block.
enum class Interruptible : unsigned char {
  kParagraph,  // a paragraph's continuation line
  kTableRow,   // a table's next row; no table starts there
  kAlertLine,  // the line after a block-quote alert, which acts as a paragraph start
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
    for (std::size_t at = 0; at < text_.size() && !visitor_asked_to_stop_;) {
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
      newest_item_ = ItemOpening::kWithContent;
    }
  }

  // How many open containers, from the outermost, the line at `cursor` continues; the cursor
  // ends past their prefixes (CommonMark 5.1 Block quotes, 5.2 List items, and the footnotes
  // and definitions of the extensions, which need no prefix and the definition's indentation).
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
          // Up to three columns of indentation before the marker; a tab reaching the fourth
          // makes the line indented code instead.
          const LineCursor before = cursor;
          cursor.skip_columns_up_to(3);
          if (cursor.columns_left > 0 || !skip_block_quote_marker(cursor)) {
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
    if (newest_item_ == ItemOpening::kBlank && previous_line_ == PreviousLine::kBlank &&
        (innermost_is(ContainerKind::kListItem) || innermost_is(ContainerKind::kDefinition))) {
      pop();
    }
    newest_item_ = ItemOpening::kWithContent;
  }

  void close_list() {
    close_empty_item();
    if (innermost_is(ContainerKind::kList) || innermost_is(ContainerKind::kDefinitionList)) pop();
    if (previous_line_ == PreviousLine::kBlank) {
      if (open_.size() >= 2) {
        Container& grandparent = open_[open_.size() - 2];
        if (grandparent.kind == ContainerKind::kList ||
            grandparent.kind == ContainerKind::kDefinitionList) {
          grandparent.tight = false;
        }
      }
      previous_line_ = PreviousLine::kContent;
    }
  }

  void continue_list(char marker) {
    close_empty_item();
    if (Container* parent = innermost()) {
      if (parent->kind == ContainerKind::kList && parent->marker == marker) {
        if (previous_line_ == PreviousLine::kBlank) {
          parent->tight = false;
          previous_line_ = PreviousLine::kContent;
        }
        return;
      }
      close_list();
    }
    last_block() = LastBlock::kOther;
    push(Container{ContainerKind::kList, 0, marker});
    previous_line_ = PreviousLine::kContent;
  }

  struct Marker {
    char kind;
    std::size_t indent;
  };

  // A list item marker at the cursor, which must be past `outer` columns of indentation; the
  // item's lines then need `indent` columns.
  std::optional<Marker> scan_list_marker(LineCursor& cursor, std::size_t outer) {
    const std::size_t start = cursor.pos;
    const std::optional<ListMarker> marker = list_marker(text_, start);
    if (!marker || (!marker->ordered && thematic_breaks_.starts_at(text_, start))) {
      return std::nullopt;
    }
    const LineCursor before = cursor;
    cursor.pos = marker->after_marker;
    if (cursor.skip_columns(1) || cursor.at_end_of_line()) {
      return finish_marker(cursor, marker->delimiter, outer + (marker->after_marker - start) + 1);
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

  // Where the body rows of a table start, when the line at `at` is a table's header: the next
  // line, within all open containers, is a delimiter row with as many columns.
  std::optional<std::size_t> table_body_start(std::size_t at) {
    const std::size_t header = table_header_cells(text_, at);
    if (header == 0) return std::nullopt;
    const std::size_t line_end = next_line(text_, at);
    if (line_end >= text_.size()) return std::nullopt;
    LineCursor next(text_, line_end);
    if (match_containers(next) < open_.size()) return std::nullopt;
    if (table_delimiter_cells(text_, next.pos) != header) return std::nullopt;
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
      if (interrupts(cursor.pos, matched, Interruptible::kTableRow)) return at;
      if (is_empty_table_row(text_, cursor.pos)) return at;
      at = next_line(text_, cursor.pos);
    }
    return at;
  }

  // Whether the line at `at`, past `matched` of the open containers, ends the `block` before
  // it: a blank line, or the start of a block that may interrupt it (CommonMark 4.8
  // Paragraphs and 5.1 laziness: a line that continues none of the newer containers ends the
  // paragraph only when it starts a block of its own).
  bool interrupts(std::size_t at, std::size_t matched, Interruptible block) {
    const bool all_open = matched == open_.size();
    if (at_line_end(text_, at)) return true;
    if (thematic_break(text_, at) || atx_heading(text_, at) || opening_fence(text_, at))
      return true;
    const char c = text_[at];
    if (c == '>') return true;
    if (const std::optional<ListMarker> item = list_marker(text_, at)) {
      if (!all_open) return true;
      if ((!item->ordered || item->number == 1) && !blank_rest(text_, item->after_marker)) {
        return true;
      }
    }
    if (html_block_start(text_, at, true)) return true;
    if (c == ':' &&
        ((all_open && block == Interruptible::kParagraph) ||
         (matched < open_.size() && open_[matched].kind == ContainerKind::kDefinition))) {
      return true;
    }
    if (footnote_definition_content(text_, at)) return true;
    // A table whose header line begins with a pipe may interrupt a paragraph.
    return block != Interruptible::kTableRow && c == '|' && table_body_start(at).has_value();
  }

  // One block that starts at the line at `start`, with the containers it opens; returns where
  // the next block starts.
  std::size_t parse_block(std::size_t start) {
    LineCursor cursor(text_, start);
    const std::size_t matched = match_containers(cursor);
    while (open_.size() > matched) pop();
    // A footnote of the older syntax ends at the first block after a blank line.
    if (innermost_is(ContainerKind::kFootnote) && previous_line_ == PreviousLine::kBlank) pop();

    for (;;) {
      const LineCursor before = cursor;
      const std::size_t outer = cursor.skip_columns_up_to(kCodeIndent);
      if (outer >= kCodeIndent) {
        cursor = before;
        break;
      }
      if (const std::optional<std::size_t> content =
              footnote_definition_content(text_, cursor.pos)) {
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
          newest_item_ = ItemOpening::kBlank;
          return cursor.pos + *rest;
        }
        LineCursor task = cursor;
        if (skip_task_box(task)) {
          if (const std::optional<std::size_t> rest = blank_rest(text_, task.pos)) {
            last_block() = LastBlock::kOther;
            newest_item_ = ItemOpening::kBlank;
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
        if (const std::optional<std::size_t> indent = skip_definition_marker(cursor, outer)) {
          open_definition(*indent);
          if (const std::optional<std::size_t> rest = blank_rest(text_, cursor.pos)) {
            newest_item_ = ItemOpening::kBlank;
            return cursor.pos + *rest;
          }
          continue;
        }
      }
      if (skip_block_quote_marker(cursor)) {
        LineCursor tag = cursor;
        const bool alert = skip_alert_line(tag);
        close_list();
        last_block() = LastBlock::kOther;
        push(Container{ContainerKind::kBlockQuote});
        if (alert) {
          // The alert line acts as a paragraph that the next line may continue lazily.
          const std::size_t next = tag.pos;
          LineCursor lazy(text_, next);
          const std::size_t lazy_matched = match_containers(lazy);
          if (!lazy.skip_columns(kCodeIndent) &&
              interrupts(lazy.pos, lazy_matched, Interruptible::kAlertLine)) {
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
        previous_line_ = PreviousLine::kBlank;
      } else if (parent->kind == ContainerKind::kBlockQuote) {
        // a blank line inside a block quote does not count as one
      } else if ((parent->kind == ContainerKind::kListItem ||
                  parent->kind == ContainerKind::kDefinition) &&
                 newest_item_ == ItemOpening::kBlank) {
        // An item that began with a blank line and has another one stays empty; it nests
        // nothing, so later lines need no indentation to be looked at.
        previous_line_ = PreviousLine::kBlank;
        parent->indent = 0;
      } else {
        previous_line_ = PreviousLine::kBlank;
      }
      return cursor.pos + *rest;
    }

    // A fence's indentation comes off its content lines counted in characters, a tab as one
    // (as the reference implementations count it).
    const std::size_t fence_indent = cursor.blank_characters_ahead();
    const std::size_t indent = cursor.skip_columns_up_to(kCodeIndent);
    if (indent == kCodeIndent) {
      close_list();
      return indented_code(cursor);
    }
    const std::size_t at = cursor.pos;
    if (const std::optional<HtmlBlockKind> html = html_block_start(text_, at, false)) {
      close_list();
      if (*html == HtmlBlockKind::kBlockTag || *html == HtmlBlockKind::kCompleteTag) {
        return html_block_until_blank_line(at);
      }
      return html_block_until_end(at, *html);
    }
    if (thematic_break(text_, at) || atx_heading(text_, at)) {
      close_list();
      last_block() = LastBlock::kOther;
      return next_line(text_, at);
    }
    if (const std::optional<Fence> fence = opening_fence(text_, at)) {
      close_list();
      return fenced_code(at, fence_indent, *fence);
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
    if (previous_line_ == PreviousLine::kBlank) {
      open_.back().tight = false;
      previous_line_ = PreviousLine::kContent;
    }
    push(Container{ContainerKind::kDefinition, indent});
  }

  // CommonMark 4.8 Paragraphs, with 4.3 Setext headings and the tables of the extensions: the
  // lines up to the first that interrupts it.
  std::size_t parse_paragraph(std::size_t start) {
    LastBlock kind = LastBlock::kParagraph;
    if (innermost_is(ContainerKind::kDefinitionList) &&
        (last_block() == LastBlock::kNothing || last_block() == LastBlock::kDefinition)) {
      previous_line_ = PreviousLine::kContent;
      kind = LastBlock::kParagraphInDefinitionList;
    } else {
      close_list();
    }
    last_block() = kind;
    if (const std::optional<std::size_t> rows = table_body_start(start)) {
      if (kind == LastBlock::kParagraphInDefinitionList) close_list();
      return table_rows(*rows);
    }

    // A paragraph that may hold link reference definitions only keeps its lines, to tell
    // whether an underline makes it a heading.
    const bool may_be_definitions = text_[start] == '[';
    std::string lines_read;
    for (std::size_t at = start;;) {
      const std::size_t line_end = next_line(text_, at);
      if (line_end >= text_.size()) return line_end;
      if (may_be_definitions) {
        lines_read.append(text_.substr(at, line_end_at(text_, at) - at));
        lines_read += '\n';
      }
      LineCursor cursor(text_, line_end);
      const std::size_t matched = match_containers(cursor);
      const bool all_open = matched == open_.size();
      if (!cursor.skip_columns(kCodeIndent)) {
        if (all_open) {
          if (const std::optional<std::size_t> underline = setext_underline(text_, cursor.pos)) {
            if (may_be_definitions &&
                after_link_reference_definitions(lines_read) == lines_read.size()) {
              at = cursor.pos;  // the underline is the paragraph's first text
              continue;
            }
            last_block() = LastBlock::kOther;
            if (kind == LastBlock::kParagraphInDefinitionList) close_list();
            return cursor.pos + *underline;
          }
        }
        if (interrupts(cursor.pos, matched, Interruptible::kParagraph)) return line_end;
      }
      cursor.skip_all_blanks();
      if (cursor.at_end_of_line()) return line_end;
      at = cursor.pos;  // a continuation line, lazy when not all containers go on
    }
  }

  // A content line as the block holds it: the columns left of a tab that the prefixes only
  // partly took, as blanks, then the rest of the line; its line end (LF, CR LF, a lone CR, or
  // none at the end of the text) always as "\n", and NUL as U+FFFD.
  void emit_code_line(std::size_t columns, std::size_t from, std::size_t to) {
    std::string_view line = text_.substr(from, to - from);
    while (!line.empty() && is_line_end(line.back())) line.remove_suffix(1);
    if (columns == 0 && line.find('\0') == std::string_view::npos && from + line.size() < to &&
        text_[from + line.size()] == '\n') {
      visitor_.on_code_text(text_.substr(from, line.size() + 1));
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
    copy += '\n';
    visitor_.on_code_text(copy);
  }

  void end_code_block() {
    if (!visitor_.on_code_block_end()) visitor_asked_to_stop_ = true;
  }

  // CommonMark 4.5: the block ends at a closing fence indented less than four columns within
  // its containers, or with them.
  std::size_t fenced_code(std::size_t at, std::size_t fence_indent, Fence fence) {
    const std::string info = fence_info_string(text_, at + fence.length);
    last_block() = LastBlock::kOther;
    visitor_.on_code_block_start(CodeBlockStart{true, info});

    std::size_t at_line = next_line(text_, at);
    while (at_line < text_.size()) {
      LineCursor cursor(text_, at_line);
      if (match_containers(cursor) < open_.size()) break;  // the line belongs to an outer block
      LineCursor closing = cursor;
      if (closing.skip_columns_up_to(kCodeIndent) < kCodeIndent) {
        if (const std::optional<std::size_t> length = closing_fence(text_, closing.pos, fence)) {
          end_code_block();
          return closing.pos + *length;
        }
      }
      cursor.skip_blank_characters_by_a_column(fence_indent);
      const std::size_t end = next_line(text_, cursor.pos);
      emit_code_line(cursor.columns_left, cursor.pos, end);
      at_line = end;
    }
    end_code_block();
    return at_line;
  }

  // CommonMark 4.4 Indented code blocks: lines of four columns of indentation and the blank
  // lines between them; blank lines at the end are no part of the block.
  std::size_t indented_code(LineCursor cursor) {
    last_block() = LastBlock::kOther;
    visitor_.on_code_block_start(CodeBlockStart{false, {}});
    previous_line_ = PreviousLine::kContent;
    // Blank lines at its end are no part of the block; they wait for a later content line.
    // A blank line keeps its blanks past the block's indentation, a partly taken tab's too.
    struct HeldLine {
      std::size_t columns;
      std::size_t from;
      std::size_t to;
    };
    std::vector<HeldLine> held_blank_lines;
    std::size_t line_end;
    for (;;) {
      line_end = next_line(text_, cursor.pos);
      if (previous_line_ == PreviousLine::kBlank) {
        held_blank_lines.push_back({cursor.columns_left, cursor.pos, line_end});
      } else {
        for (const HeldLine& held : held_blank_lines) {
          emit_code_line(held.columns, held.from, held.to);
        }
        held_blank_lines.clear();
        emit_code_line(cursor.columns_left, cursor.pos, line_end);
      }
      LineCursor next(text_, line_end);
      if (match_containers(next) < open_.size() ||
          !(next.skip_columns(kCodeIndent) || next.at_end_of_line()) || next.pos >= text_.size()) {
        break;
      }
      cursor = next;
      previous_line_ =
          blank_rest(text_, cursor.pos) ? PreviousLine::kBlank : PreviousLine::kContent;
    }
    end_code_block();
    return line_end;
  }

  // CommonMark 4.6, kinds 1 to 5: the block ends with the line that meets its end condition
  // (the start line included), or with its containers.
  std::size_t html_block_until_end(std::size_t at, HtmlBlockKind kind) {
    last_block() = LastBlock::kOther;
    for (std::size_t line_begin = at;;) {
      const std::size_t line_end = next_line(text_, line_begin);
      if (ends_html_block(kind, text_.substr(line_begin, line_end - line_begin))) return line_end;
      LineCursor next(text_, line_end);
      if (match_containers(next) < open_.size() || next.pos >= text_.size()) return line_end;
      line_begin = next.pos;
    }
  }

  // CommonMark 4.6, kinds 6 and 7: the block ends before a blank line, or with its containers.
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
  ItemOpening newest_item_ = ItemOpening::kWithContent;
  PreviousLine previous_line_ = PreviousLine::kContent;
  bool visitor_asked_to_stop_ = false;
};

}  // namespace

void walk_container_blocks(std::string_view markdown, CodeBlockVisitor& visitor) {
  ContainerBlockWalk(markdown, visitor).run();
}

}  // namespace ornifen::models
