// Note: a note of the user, with its JSON forms (text and reading), its debug form and its
// reader from a row of table `note`. Plain value. Used by the note commands, the session
// commands (a session is made from a note) and the command argument readers.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "common/result.h"
#include "crud/models/row_reading.h"
#include "database/sql.h"

namespace ornifen::models {

struct Note {
  std::int32_t id = 0;
  std::string title;
  std::string text;
  std::string date;
  bool favorite = false;
  std::string labels;
  std::string language;
  std::string updated_at;
  std::string created_at;

  bool operator==(const Note&) const = default;
};

// Appends the compact JSON text, members in declaration order.
void note_to_json(const Note& note, std::string& out);

Result<Note> note_from_json_object(const nlohmann::json& object);
Result<Note> note_from_json_array(const nlohmann::json& array);
// An object or the array form; any other kind fails ("... expected struct Note").
Result<Note> note_from_json(const nlohmann::json& value);

// Appends the multi-line debug form; `indent` is the indentation of its first line.
void note_debug(const Note& note, std::string& out, int indent = 0);
std::string note_debug(const Note& note);

// A row of table `note`, columns found by name.
Result<Note> note_from_row(const database::Row& row);
// The same in place, for row after row of one statement: `note` keeps its buffers.
Result<void> note_from_row(const database::RowView& row, ColumnPositions& columns, Note& note);

}  // namespace ornifen::models
