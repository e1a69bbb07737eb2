/*
 * Reads a card block's TOML text with toml++ into a CardDocument and, on any failure, renders a
 * positioned report. read_card_document parses the text, then document_from_table walks the
 * top-level keys in document order, requiring each to hold an array whose elements card_from_node
 * reads as a table or as a four-string array. Every reader returns a Read, so the first Fault
 * stops the walk and error_report turns it into the caret-marked excerpt. Strings are moved out of
 * the parsed tree, so the tree is read only once. The debug writers render a finished document in
 * map form, optionally from forms already made for one list.
 */
#include "crud/models/session/card_document.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "common/debug_text.h"

namespace ornifen::models {
namespace {

// Where a document went wrong and why; becomes the error report.
struct Fault {
  // Where the value lies; a region with no begin position makes error_report print the message and
  // key path without an excerpt.
  toml::source_region region;
  std::vector<std::string> keys;  // the keys above the offending value, outermost first
  std::string message;
};

// Either the value read or the first fault met.
template <class T>
using Read = std::variant<T, Fault>;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is the number of code
// points: "é" is two bytes but counts 1.
std::size_t utf8_length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// `number` is 1-based, like toml++ positions; a document with fewer lines gives an empty view.
std::string_view document_line(std::string_view document, std::size_t number) {
  std::size_t begin = 0;
  for (std::size_t line = 1; line < number; ++line) {
    const std::size_t end = document.find('\n', begin);
    if (end == std::string_view::npos) return {};
    begin = end + 1;
  }
  // For the last line, find gives npos, and substr clamps the too-large count to the end of the
  // text.
  std::string_view line = document.substr(begin, document.find('\n', begin) - begin);
  // Drops the carriage return of a CRLF ending so that it is neither echoed nor counted as a
  // column.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string error_report(std::string_view document, const Fault& fault) {
  std::string out;
  const toml::source_position begin = fault.region.begin;
  if (!begin) {
    out = fault.message + "\n";
    if (!fault.keys.empty()) {
      out += "in `";
      for (std::size_t i = 0; i < fault.keys.size(); ++i) {
        if (i > 0) out += '.';
        out += fault.keys[i];
      }
      out += "`\n";
    }
    return out;
  }
  const std::string line_number = std::to_string(begin.line);
  const std::string gutter(line_number.size() + 1, ' ');
  const std::string_view line = document_line(document, begin.line);
  // Columns are 1-based, so for "[card]" (6 characters) line_end is 7.
  const std::size_t line_end = utf8_length(line) + 1;  // the column just past the last character
  // A region that runs onto later lines is underlined only to the end of its first line.
  const std::size_t span_end = fault.region.end.line == begin.line
                                   ? std::min<std::size_t>(fault.region.end.column, line_end)
                                   : line_end;
  // At least one caret, even for an empty or reversed span; for "[card]" from column 1 to column 7
  // this gives 6 carets.
  const std::size_t carets = span_end > begin.column ? span_end - begin.column : 1;

  out += "TOML parse error at line " + line_number + ", column " + std::to_string(begin.column);
  out += '\n';
  out += gutter + "|\n";
  out += line_number + " | ";
  out += line;
  out += '\n';
  // The column count of spaces after "|" lines up with the text after "N | ", so column 1 puts the
  // first caret under the first character.
  out += gutter + "|" + std::string(begin.column, ' ') + std::string(carets, '^') + "\n";
  out += fault.message + "\n";
  return out;
}

// Floating-point numbers as the messages show them: the shortest digits that read back as the
// same number, never in exponent form, a whole number with ".0".
std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, error == std::errc() ? end : buffer);
  // For example, 3.0 prints as "3" and becomes "3.0".
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// What the messages call the value met.
std::string found_text(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "string " + debug_quoted(node.as_string()->get());
    case toml::node_type::integer:
      return "integer `" + std::to_string(node.as_integer()->get()) + "`";
    case toml::node_type::floating_point:
      return "floating point `" + float_text(node.as_floating_point()->get()) + "`";
    case toml::node_type::boolean:
      return std::string("boolean `") + (node.as_boolean()->get() ? "true" : "false") + "`";
    case toml::node_type::array:
      return "sequence";
    default:
      return "map";  // tables, inline tables and dates and times
  }
}

// Builds messages such as "invalid type: integer `5`, expected a string", positioned at the
// offending node.
Fault invalid_type(const toml::node& node, std::vector<std::string> keys, std::string_view wanted) {
  return Fault{node.source(), std::move(keys),
               "invalid type: " + found_text(node) + ", expected " + std::string(wanted)};
}

// A table's entries in the order in which their keys stand in the document.
std::vector<std::pair<const toml::key*, toml::node*>> in_document_order(toml::table& table) {
  std::vector<std::pair<const toml::key*, toml::node*>> entries;
  entries.reserve(table.size());
  // The pointers point into `table`, so they stay valid only while the table lives unchanged.
  for (auto&& [key, value] : table) entries.emplace_back(&key, &value);
  // Stable, so entries whose keys share a position keep the table's own iteration order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first->source().begin < b.first->source().begin;
  });
  return entries;
}

// The index order here is the order of field_of and of the elements in the array form.
constexpr const char* kFieldNames[] = {"title", "hint", "description", "example"};

// Any index from 3 up yields `example`.
std::string* field_of(RawCard& card, std::size_t index) {
  switch (index) {
    case 0:
      return &card.title;
    case 1:
      return &card.hint;
    case 2:
      return &card.description;
    default:
      return &card.example;
  }
}

// The strings are moved out of the parsed document, which is read once and then dropped; a
// fault names only values that were not moved.
std::string taken_string(toml::node& node) { return std::move(node.as_string()->get()); }

// The card, when each of its fields stands in the table as a string, whatever else the table
// holds: the common case, read without ordering the table's entries.
std::optional<RawCard> card_with_every_field(toml::table& table) {
  toml::node* fields[4];
  for (std::size_t index = 0; index < 4; ++index) {
    fields[index] = table.get(kFieldNames[index]);
    // Gives up before anything is moved, so the fallback reader still sees the table intact.
    if (fields[index] == nullptr || !fields[index]->is_string()) return std::nullopt;
  }
  RawCard card;
  for (std::size_t index = 0; index < 4; ++index)
    *field_of(card, index) = taken_string(*fields[index]);
  return card;
}

// The first fault in document order decides the report, so a table that is not a plain card
// is read entry by entry in that order.
Read<RawCard> card_from_table(toml::table& table, const std::vector<std::string>& keys) {
  if (std::optional<RawCard> card = card_with_every_field(table)) return std::move(*card);
  RawCard card;
  // Records which fields were read, so missing ones can be named after the walk.
  bool given[4] = {false, false, false, false};
  // Document order makes the first wrongly typed field in the text the one reported.
  for (const auto& [key, value] : in_document_order(table)) {
    const auto* name = std::find(std::begin(kFieldNames), std::end(kFieldNames), key->str());
    if (name == std::end(kFieldNames)) continue;  // not a card field: skipped, whatever it holds
    const std::size_t index = static_cast<std::size_t>(name - std::begin(kFieldNames));
    if (!value->is_string()) {
      // The path gains the field name, e.g. ["card", "hint"], which a report without a position
      // shows as `card.hint`.
      std::vector<std::string> field_keys = keys;
      field_keys.emplace_back(key->str());
      return invalid_type(*value, std::move(field_keys), "a string");
    }
    *field_of(card, index) = taken_string(*value);
    given[index] = true;
  }
  // Missing fields are checked only after every entry, so a type fault anywhere wins; they are
  // named in the fixed order title, hint, description, example, at the table's region.
  for (std::size_t index = 0; index < 4; ++index) {
    if (!given[index]) {
      return Fault{table.source(), keys, std::string("missing field `") + kFieldNames[index] + "`"};
    }
  }
  return card;
}

// Elements are taken by position as title, hint, description, example; elements past the fourth
// are ignored.
Read<RawCard> card_from_array(toml::array& array, const std::vector<std::string>& keys) {
  RawCard card;
  for (std::size_t index = 0; index < 4; ++index) {
    // The length is checked when the first absent index is reached, so ["a", 1] reports the
    // integer rather than the length.
    if (index >= array.size()) {
      return Fault{array.source(), keys,
                   "invalid length " + std::to_string(array.size()) +
                       ", expected struct RawCard with 4 elements"};
    }
    toml::node& element = *array.get(index);
    // The key path gains no index for an array element.
    if (!element.is_string()) return invalid_type(element, keys, "a string");
    *field_of(card, index) = taken_string(element);
  }
  return card;
}

Read<RawCard> card_from_node(toml::node& node, const std::vector<std::string>& keys) {
  switch (node.type()) {
    case toml::node_type::table:
      return card_from_table(*node.as_table(), keys);
    case toml::node_type::array:
      return card_from_array(*node.as_array(), keys);
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
      // A date or time reads like a table that holds none of the fields.
      return Fault{node.source(), keys, "missing field `title`"};
    default:
      // Strings, numbers and booleans fail here with "expected struct RawCard".
      return invalid_type(node, keys, "struct RawCard");
  }
}

// Each top-level key becomes one CardList, in document order; the first fault discards everything
// read so far.
Read<CardDocument> document_from_table(toml::table& root) {
  CardDocument document;
  for (const auto& [key, value] : in_document_order(root)) {
    const std::vector<std::string> keys{std::string(key->str())};
    toml::array* list = value->as_array();
    // A top-level value that is not an array, such as a [card] table, fails with "expected a
    // sequence".
    if (list == nullptr) return invalid_type(*value, keys, "a sequence");
    CardList entry{std::string(key->str()), {}};
    entry.cards.reserve(list->size());
    // The elements are taken by mutable reference so that their strings can be moved out.
    for (toml::node& element : *list) {
      Read<RawCard> card = card_from_node(element, keys);
      if (auto* fault = std::get_if<Fault>(&card)) return std::move(*fault);
      entry.cards.push_back(std::move(std::get<RawCard>(card)));
    }
    document.push_back(std::move(entry));
  }
  return document;
}

}  // namespace

Result<CardDocument> read_card_document(std::string_view toml_text) {
  // Optional because the table is assigned inside the try block and used after it.
  std::optional<toml::table> root;
  try {
    root = toml::parse(toml_text);
  } catch (const toml::parse_error& error) {
    // A parse error carries its position but no key path.
    return Error{
        error_report(toml_text, Fault{error.source(), {}, std::string(error.description())})};
  }
  Read<CardDocument> document = document_from_table(*root);
  if (auto* fault = std::get_if<Fault>(&document)) return Error{error_report(toml_text, *fault)};
  return std::move(std::get<CardDocument>(document));
}

namespace {

// `made_entry` is matched by address, so it must be an element of `document` itself, and `forms`
// must hold a form for each of its cards by index.
void append_document_debug(std::string& out, const CardDocument& document,
                           const CardList* made_entry, const RawCardForms* forms) {
  // An empty document prints "{}" and an empty list prints "[]"; every key and every card line
  // ends with a comma.
  if (document.empty()) {
    out += "{}";
    return;
  }
  out += "{\n";
  for (const CardList& entry : document) {
    out += "    ";
    append_debug_quoted(out, entry.key);
    out += ": ";
    if (entry.cards.empty()) {
      out += "[]";
    } else {
      out += "[\n";
      for (std::size_t index = 0; index < entry.cards.size(); ++index) {
        out += "        ";
        if (&entry == made_entry) {
          // Indent 8 matches the eight spaces written before each card.
          append_form_indented(out, (*forms)[index], 8);
        } else {
          append_raw_card_debug(out, entry.cards[index], 8);
        }
        out += ",\n";
      }
      out += "    ]";
    }
    out += ",\n";
  }
  out += "}";
}

}  // namespace

// Writes every card from its own debug form.
void append_card_document_debug(std::string& out, const CardDocument& document) {
  append_document_debug(out, document, nullptr, nullptr);
}

// Writes the cards of `entry` from `forms` and every other list from the cards themselves.
void append_card_document_debug(std::string& out, const CardDocument& document,
                                const CardList& entry, const RawCardForms& forms) {
  append_document_debug(out, document, &entry, &forms);
}

std::string card_document_debug(const CardDocument& document) {
  std::string out;
  append_card_document_debug(out, document);
  return out;
}

}  // namespace ornifen::models
