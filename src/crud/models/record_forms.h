// One table of fields per record drives every form of the record: its JSON text (members in
// declaration order), the text of its JSON value (members in ascending byte order of their
// names, as the reply of a started study session has them), its debug form, its reading
// from a JSON object or array and its reading from a table row. A record lists each field
// once, in declaration order, so that a new field is one line:
//
//   constexpr auto note_fields = record_fields<Note>("Note", field<&Note::id>("id"), ...);
//
// Used by the record modules under src/crud/models.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_text.h"
#include "common/result.h"
#include "crud/models/json_reading.h"
#include "crud/models/row_reading.h"
#include "database/sql.h"

namespace ornifen::models {

// The order of a record's members in its JSON forms.
enum class MemberOrder { declaration, by_name };

// The value forms of the field types; a record type that holds lists of another record adds
// write_json_value and write_debug_value for that list beside its own type.
void write_json_value(std::string& out, std::int32_t value, MemberOrder order);
void write_json_value(std::string& out, const std::optional<std::int32_t>& value,
                      MemberOrder order);
void write_json_value(std::string& out, const std::string& value, MemberOrder order);
void write_json_value(std::string& out, const std::optional<std::string>& value, MemberOrder order);
void write_json_value(std::string& out, bool value, MemberOrder order);

// `indent` is the indentation of the line on which the value starts.
void write_debug_value(std::string& out, std::int32_t value, int indent);
void write_debug_value(std::string& out, const std::optional<std::int32_t>& value, int indent);
void write_debug_value(std::string& out, const std::string& value, int indent);
void write_debug_value(std::string& out, const std::optional<std::string>& value, int indent);
void write_debug_value(std::string& out, bool value, int indent);
// The same forms written at `at` (returning the end of what was written), and the most that
// each may take, for a record whose whole form fits a buffer on the stack: a list of records
// has no such form, so a record that holds one is written by the functions above.
std::size_t debug_value_bound(std::int32_t value, int indent);
std::size_t debug_value_bound(const std::optional<std::int32_t>& value, int indent);
std::size_t debug_value_bound(const std::string& value, int indent);
std::size_t debug_value_bound(const std::optional<std::string>& value, int indent);
std::size_t debug_value_bound(bool value, int indent);
char* write_debug_value_at(char* at, std::int32_t value, int indent);
char* write_debug_value_at(char* at, const std::optional<std::int32_t>& value, int indent);
char* write_debug_value_at(char* at, const std::string& value, int indent);
char* write_debug_value_at(char* at, const std::optional<std::string>& value, int indent);
char* write_debug_value_at(char* at, bool value, int indent);

template <class Record>
struct Field {
  std::string_view name;
  bool optional;  // may be missing from a JSON object; null or missing both give absent
  void (*write_json)(std::string& out, const Record& record, MemberOrder order);
  void (*write_debug)(std::string& out, const Record& record, int indent);
  // The most the debug form takes (npos for a list of records), and the form written at a
  // place with room for it (nullptr for a list of records).
  std::size_t (*debug_bound)(const Record& record, int indent);
  char* (*write_debug_at)(char* at, const Record& record, int indent);
  Result<void> (*read_json)(const Json& value, Record& record);
  // nullptr for a field that is no table column (a list of records)
  Result<void> (*read_column)(const database::SqlValueView& value, std::string_view column,
                              Record& record);
};

namespace detail {
template <class T>
struct field_member;
template <class Record, class Member>
struct field_member<Member Record::*> {
  using record = Record;
  using member = Member;
};
template <class T>
inline constexpr bool optional_member = false;
template <class T>
inline constexpr bool optional_member<std::optional<T>> = true;
}  // namespace detail

// One line of a record's field table: field<&Note::title>("title").
template <auto Member>
constexpr Field<typename detail::field_member<decltype(Member)>::record> field(
    std::string_view name) {
  using Record = typename detail::field_member<decltype(Member)>::record;
  using Value = typename detail::field_member<decltype(Member)>::member;
  Field<Record> result{name,
                       detail::optional_member<Value>,
                       [](std::string& out, const Record& record, MemberOrder order) {
                         write_json_value(out, record.*Member, order);
                       },
                       [](std::string& out, const Record& record, int indent) {
                         write_debug_value(out, record.*Member, indent);
                       },
                       [](const Record&, int) { return std::string_view::npos; },
                       nullptr,
                       [](const Json& value, Record& record) -> Result<void> {
                         return read_value(value, record.*Member);
                       },
                       nullptr};
  if constexpr (requires(char* at, const Value& value) { write_debug_value_at(at, value, 0); }) {
    result.debug_bound = [](const Record& record, int indent) {
      return debug_value_bound(record.*Member, indent);
    };
    result.write_debug_at = [](char* at, const Record& record, int indent) {
      return write_debug_value_at(at, record.*Member, indent);
    };
  }
  if constexpr (requires(const database::SqlValueView& value, Value& target) {
                  read_column(value, std::string_view(), target);
                }) {
    result.read_column = [](const database::SqlValueView& value, std::string_view column,
                            Record& record) -> Result<void> {
      return read_column(value, column, record.*Member);
    };
  }
  return result;
}

template <class Record, std::size_t Count>
struct RecordFields {
  std::string_view type_name;  // "Note"
  std::array<Field<Record>, Count> fields;
  std::array<std::size_t, Count> by_name;  // field positions in ascending byte order of names
};

// A record's field table, fields in declaration order. The JSON reader marks the fields it
// has met in a fixed table, so no record may have more fields than that table holds.
template <class Record, class... Fields>
constexpr RecordFields<Record, sizeof...(Fields)> record_fields(std::string_view type_name,
                                                                Fields... fields) {
  static_assert(sizeof...(Fields) <= max_record_fields,
                "a record has more fields than the JSON reader's table of given fields holds");
  RecordFields<Record, sizeof...(Fields)> table{type_name, {fields...}, {}};
  for (std::size_t i = 0; i < table.by_name.size(); ++i) table.by_name[i] = i;
  std::sort(table.by_name.begin(), table.by_name.end(), [&](std::size_t a, std::size_t b) {
    return table.fields[a].name < table.fields[b].name;
  });
  return table;
}

// A record's JSON object with each member's value written by `write_value(out, field)`.
template <class Record, std::size_t Count, class WriteValue>
void write_record_members(std::string& out, const RecordFields<Record, Count>& table,
                          MemberOrder order, WriteValue&& write_value) {
  out += '{';
  for (std::size_t i = 0; i < Count; ++i) {
    const Field<Record>& field = table.fields[order == MemberOrder::by_name ? table.by_name[i] : i];
    if (i > 0) out += ',';
    // Field names are plain lower-case words: nothing in them needs an escape.
    out += '"';
    out += field.name;
    out += "\":";
    write_value(out, field);
  }
  out += '}';
}

template <class Record, std::size_t Count>
void write_record_json(std::string& out, const Record& record,
                       const RecordFields<Record, Count>& table, MemberOrder order) {
  write_record_members(out, table, order, [&](std::string& text, const Field<Record>& field) {
    field.write_json(text, record, order);
  });
}

// What a record's debug form writes around its field values at one indentation: before each
// value ("Card {\n    id: ", ",\n    session_id: ", ...) and after the last (",\n}"). A form is
// mostly these, and a long list of records writes them for every element, so they are made
// once per record type and indentation, on each thread that writes forms.
template <std::size_t Count>
struct DebugFrame {
  std::array<std::string, Count + 1> pieces;
  std::size_t size = 0;  // of all pieces
};

template <class Record, std::size_t Count>
const DebugFrame<Count>& debug_frame(const RecordFields<Record, Count>& table, int indent) {
  thread_local std::vector<std::optional<DebugFrame<Count>>> frames;  // by indentation
  const auto at = static_cast<std::size_t>(indent);
  if (at >= frames.size()) frames.resize(at + 1);
  if (!frames[at]) {
    DebugFrame<Count>& frame = frames[at].emplace();
    const std::string field_indent(at + 4, ' ');
    for (std::size_t i = 0; i < Count; ++i) {
      std::string& piece = frame.pieces[i];
      piece = i == 0 ? std::string(table.type_name) + " {\n" : std::string(",\n");
      piece += field_indent;
      piece += table.fields[i].name;
      piece += ": ";
    }
    frame.pieces[Count] = ",\n" + std::string(at, ' ') + "}";
    for (const std::string& piece : frame.pieces) frame.size += piece.size();
  }
  return *frames[at];
}

// The most of a record's debug form that is written on the stack and appended once.
inline constexpr std::size_t kStackDebugForm = 8192;

template <class Record, std::size_t Count>
void write_record_debug(std::string& out, const Record& record,
                        const RecordFields<Record, Count>& table, int indent) {
  static_assert(Count > 0);
  const DebugFrame<Count>& frame = debug_frame(table, indent);
  std::size_t bound = frame.size;
  for (const Field<Record>& field : table.fields) {
    bound += std::min(field.debug_bound(record, indent + 4), kStackDebugForm);
  }
  if (bound <= kStackDebugForm) {
    char form[kStackDebugForm];
    char* at = form;
    for (std::size_t i = 0; i < Count; ++i) {
      at = std::copy(frame.pieces[i].begin(), frame.pieces[i].end(), at);
      at = table.fields[i].write_debug_at(at, record, indent + 4);
    }
    at = std::copy(frame.pieces[Count].begin(), frame.pieces[Count].end(), at);
    out.append(form, static_cast<std::size_t>(at - form));
    return;
  }
  for (std::size_t i = 0; i < Count; ++i) {
    out += frame.pieces[i];
    table.fields[i].write_debug(out, record, indent + 4);
  }
  out += frame.pieces[Count];
}

// A list of records, each by its own writer: "[", the forms separated by ",", "]".
template <class Element, class Write>
void write_json_list(std::string& out, const std::vector<Element>& elements, Write write) {
  out += '[';
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ',';
    write(out, elements[i]);
  }
  out += ']';
}

// "[]", or "[", each element on a line of its own four spaces deeper followed by ",", "]".
template <class Element, class Write>
void write_debug_list(std::string& out, const std::vector<Element>& elements, int indent,
                      Write write) {
  if (elements.empty()) {
    out += "[]";
    return;
  }
  out += "[\n";
  for (const auto& element : elements) {
    out.append(static_cast<std::size_t>(indent) + 4, ' ');
    write(out, element, indent + 4);
    out += ",\n";
  }
  out.append(static_cast<std::size_t>(indent), ' ');
  out += ']';
}

namespace detail {
std::string expected_record(std::string_view type_name);
std::string record_length(std::string_view type_name, std::size_t count);
}  // namespace detail

// Reading from a JSON object: members in ascending key order, unknown keys skipped, a
// repeated field refused, then the first missing required field in declaration order.
template <class Record, std::size_t Count>
Result<Record> read_record_object(const Json& object, const RecordFields<Record, Count>& table) {
  if (!object.is_object()) return invalid_type(object, detail::expected_record(table.type_name));
  Record record{};
  bool given[max_record_fields] = {};
  // A parsed object keeps its members in ascending byte order of their keys.
  for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
    for (std::size_t i = 0; i < Count; ++i) {
      const Field<Record>& field = table.fields[i];
      if (field.name != key) continue;
      if (given[i]) return duplicate_field(field.name);
      given[i] = true;
      if (auto read = field.read_json(value, record); !read) return read.error();
      break;
    }
  }
  for (std::size_t i = 0; i < Count; ++i) {
    if (!given[i] && !table.fields[i].optional) return missing_field(table.fields[i].name);
  }
  return record;
}

// Reading the array form: one element per field, in declaration order.
template <class Record, std::size_t Count>
Result<Record> read_record_array(const Json& array, const RecordFields<Record, Count>& table) {
  if (!array.is_array()) return invalid_type(array, detail::expected_record(table.type_name));
  Record record{};
  const auto& elements = array.get_ref<const Json::array_t&>();
  for (std::size_t i = 0; i < Count; ++i) {
    if (i >= elements.size()) {
      return too_short_array(elements.size(), detail::record_length(table.type_name, Count));
    }
    if (auto read = table.fields[i].read_json(elements[i], record); !read) return read.error();
  }
  if (elements.size() > Count) return too_long_array(elements.size());
  return record;
}

// A record from any JSON value: an object or its array form; any other kind is refused.
template <class Record, std::size_t Count>
Result<Record> read_record_json(const Json& value, const RecordFields<Record, Count>& table) {
  if (value.is_object()) return read_record_object(value, table);
  if (value.is_array()) return read_record_array(value, table);
  return invalid_type(value, detail::expected_record(table.type_name));
}

// Reading a table row into `record`, whose text buffers are reused: every field that is a
// column, by its name; the first field in declaration order that fails fails the row.
template <class Record, std::size_t Count>
Result<void> read_record_row(const database::RowView& row, const RecordFields<Record, Count>& table,
                             ColumnPositions& positions, Record& record) {
  if (positions.of_field.empty()) {
    positions.of_field.reserve(Count);
    for (const Field<Record>& field : table.fields) {
      positions.of_field.push_back(row.position(field.name));
    }
  }
  for (std::size_t i = 0; i < Count; ++i) {
    const Field<Record>& field = table.fields[i];
    if (field.read_column == nullptr) continue;
    const std::size_t position = positions.of_field[i];
    if (position == database::RowView::npos) return column_not_found(field.name);
    if (auto read = field.read_column(row.value(position), field.name, record); !read) {
      return read.error();
    }
  }
  return {};
}

// Reading a row copied out of its statement.
template <class Record, std::size_t Count>
Result<Record> read_record_row(const database::Row& row, const RecordFields<Record, Count>& table) {
  std::vector<database::SqlValueView> views;
  views.reserve(row.values().size());
  for (const database::SqlValue& value : row.values()) views.push_back(database::view_of(value));
  Record record{};
  ColumnPositions positions;
  auto read =
      read_record_row(database::RowView(row.column_names(), views), table, positions, record);
  if (!read) return std::move(read).error();
  return record;
}

}  // namespace ornifen::models
