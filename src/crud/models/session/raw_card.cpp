/*
 * Builds the multi-line debug text of cards by sizing the target string first, then copying pieces
 * into its buffer through raw pointers, with one trim at the end. append_form_indented re-indents
 * a form made at indentation 0. RawCardForms keeps the forms of a card list in one string, with
 * the end offset of each, and reuses the buffers until release_if_above drops them.
 */
#include "crud/models/session/raw_card.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "common/debug_text.h"

namespace ornifen::models {
namespace {

constexpr std::string_view kOpening = "RawCard {\n";
constexpr std::string_view kFieldEnd = ",\n";
constexpr std::array<std::string_view, 4> kFieldNames = {
    "title: ", "hint: ", "description: ", "example: "};

// Copies `text` to `at` and returns the position after it; the caller must already have made room.
char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_blanks(char* at, std::size_t count) {
  std::memset(at, ' ', count);
  return at + count;
}

}  // namespace

void append_raw_card_debug(std::string& out, const RawCard& card, std::size_t indent) {
  // Written for every card of a note: the form goes into room made once, the most that its
  // fields can take when they are short, else their counted size.
  constexpr std::size_t kCountedFrom = 4096;
  const std::array<const std::string*, 4> fields = {&card.title, &card.hint, &card.description,
                                                    &card.example};
  std::size_t text_size = 0;
  for (const std::string* field : fields) text_size += field->size();
  // The trailing indent + 1 is the closing line: `indent` blanks and "}".
  std::size_t size = kOpening.size() + indent + 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Each field line: indent + 4 blanks, its name, the quoted text and ",\n".
    size += indent + 4 + kFieldNames[i].size() + kFieldEnd.size();
    size += text_size < kCountedFrom ? max_debug_quoted_size(fields[i]->size())
                                     : debug_quoted_size(*fields[i]);
  }
  const std::size_t start = out.size();
  out.resize(start + size);
  char* at = put(out.data() + start, kOpening);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    at = put(put_blanks(at, indent + 4), kFieldNames[i]);
    at = put(write_debug_quoted(at, *fields[i]), kFieldEnd);
  }
  *put_blanks(at, indent) = '}';
  // Trims to where writing stopped, since the bound used for short fields can exceed what was
  // written.
  out.resize(static_cast<std::size_t>(at + indent + 1 - out.data()));
}

void append_form_indented(std::string& out, std::string_view form, std::size_t indent) {
  const auto line_ends = static_cast<std::size_t>(std::count(form.begin(), form.end(), '\n'));
  const std::size_t start = out.size();
  // Each "\n" gains `indent` blanks, e.g. "a\nb" at indent 2 becomes "a\n  b": 3 + 1 * 2 = 5
  // bytes.
  out.resize(start + form.size() + line_ends * indent);
  char* at = out.data() + start;
  for (std::size_t line_end = form.find('\n'); line_end != std::string_view::npos;
       line_end = form.find('\n')) {
    at = put_blanks(put(at, form.substr(0, line_end + 1)), indent);
    form.remove_prefix(line_end + 1);
  }
  // The part after the last "\n", or all of `form` when it has none, gets no blanks after it.
  put(at, form);
}

void RawCardForms::assign(const std::vector<RawCard>& cards) {
  text_.clear();
  ends_.clear();
  ends_.reserve(cards.size());
  for (const RawCard& card : cards) {
    append_raw_card_debug(text_, card);
    // ends_[i] is where card i's form ends and card i + 1's begins.
    ends_.push_back(text_.size());
  }
}

std::string_view RawCardForms::operator[](std::size_t index) const {
  // Needs index < size(); form 0 starts at offset 0.
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(begin, ends_[index] - begin);
}

void RawCardForms::release_if_above(std::size_t bytes) {
  // Capacity is counted, not size, because the clear() calls in assign keep the buffers.
  if (text_.capacity() + ends_.capacity() * sizeof(std::size_t) <= bytes) return;
  // Swapped with empty ones: assigning an empty string keeps the old buffer.
  std::string().swap(text_);
  std::vector<std::size_t>().swap(ends_);
}

std::string raw_card_debug(const RawCard& card, std::size_t indent) {
  std::string out;
  append_raw_card_debug(out, card, indent);
  return out;
}

}  // namespace ornifen::models
