#include "crud/models/note/note.h"

#include <array>

#include "crud/models/debug_writing.h"
#include "crud/models/json_reading.h"
#include "crud/models/json_writing.h"
#include "crud/models/row_reading.h"

namespace ornifen::models {
namespace {

constexpr std::array note_json_fields = {
    json_field<&Note::id>("id"),
    json_field<&Note::title>("title"),
    json_field<&Note::text>("text"),
    json_field<&Note::date>("date"),
    json_field<&Note::favorite>("favorite"),
    json_field<&Note::labels>("labels"),
    json_field<&Note::language>("language"),
    json_field<&Note::updated_at>("updated_at"),
    json_field<&Note::created_at>("created_at"),
};
constexpr JsonRecordForm<Note> note_json_form{"struct Note", "struct Note with 9 elements",
                                              note_json_fields};

constexpr std::array note_row_columns = {
    row_column<&Note::id>("id"),
    row_column<&Note::title>("title"),
    row_column<&Note::text>("text"),
    row_column<&Note::date>("date"),
    row_column<&Note::favorite>("favorite"),
    row_column<&Note::labels>("labels"),
    row_column<&Note::language>("language"),
    row_column<&Note::updated_at>("updated_at"),
    row_column<&Note::created_at>("created_at"),
};

}  // namespace

void note_to_json(const Note& note, std::string& out) {
  JsonObjectWriter object(out);
  object.integer("id", note.id);
  object.text("title", note.title);
  object.text("text", note.text);
  object.text("date", note.date);
  object.boolean("favorite", note.favorite);
  object.text("labels", note.labels);
  object.text("language", note.language);
  object.text("updated_at", note.updated_at);
  object.text("created_at", note.created_at);
  object.finish();
}

Result<Note> note_from_json_object(const nlohmann::json& object) {
  return read_json_object(object, note_json_form);
}

Result<Note> note_from_json_array(const nlohmann::json& array) {
  return read_json_array(array, note_json_form);
}

Result<Note> note_from_json(const nlohmann::json& value) {
  return read_json_record(value, note_json_form);
}

void note_debug(const Note& note, std::string& out, int indent) {
  DebugRecordWriter record(out, "Note", indent);
  record.integer("id", note.id);
  record.text("title", note.title);
  record.text("text", note.text);
  record.text("date", note.date);
  record.boolean("favorite", note.favorite);
  record.text("labels", note.labels);
  record.text("language", note.language);
  record.text("updated_at", note.updated_at);
  record.text("created_at", note.created_at);
  record.finish();
}

std::string note_debug(const Note& note) {
  std::string out;
  note_debug(note, out, 0);
  return out;
}

Result<Note> note_from_row(const database::Row& row) {
  return read_row<Note>(row, note_row_columns);
}

}  // namespace ornifen::models
