/*
 * Describes Note's nine fields once, in note_fields, and routes each conversion in this file
 * through that one table: the JSON writer, the object, array and either-form readers, the debug
 * writer and both row readers.
 */
#include "crud/models/note/note.h"

#include "crud/models/record_forms.h"

namespace ornifen::models {
namespace {

// Each entry pairs a Note member with its text name; the nine entries follow Note's declaration
// order.
constexpr auto note_fields = record_fields<Note>(
    "Note", field<&Note::id>("id"), field<&Note::title>("title"), field<&Note::text>("text"),
    field<&Note::date>("date"), field<&Note::favorite>("favorite"), field<&Note::labels>("labels"),
    field<&Note::language>("language"), field<&Note::updated_at>("updated_at"),
    field<&Note::created_at>("created_at"));

}  // namespace

void note_to_json(const Note& note, std::string& out) {
  write_record_json(out, note, note_fields, MemberOrder::declaration);
}

Result<Note> note_from_json_object(const nlohmann::json& object) {
  return read_record_object(object, note_fields);
}

Result<Note> note_from_json_array(const nlohmann::json& array) {
  return read_record_array(array, note_fields);
}

Result<Note> note_from_json(const nlohmann::json& value) {
  return read_record_json(value, note_fields);
}

void note_debug(const Note& note, std::string& out, int indent) {
  write_record_debug(out, note, note_fields, indent);
}

// Starts at indent 0, so the first line has no leading spaces.
std::string note_debug(const Note& note) {
  std::string out;
  note_debug(note, out, 0);
  return out;
}

Result<Note> note_from_row(const database::Row& row) { return read_record_row(row, note_fields); }

Result<void> note_from_row(const database::RowView& row, ColumnPositions& columns, Note& note) {
  return read_record_row(row, note_fields, columns, note);
}

}  // namespace ornifen::models
