// StudySession: a study session with the cards of a run, with its JSON forms (text, value,
// reading), its debug form and its reader from a row of table `study_sessions` (which
// leaves `cards` and `cards_bag` empty). Plain value. Used by the session commands and the
// command argument readers.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "crud/models/session/card.h"
#include "database/sql.h"

namespace ornifen::models {

struct StudySession {
  std::optional<std::int32_t> id;
  std::string title;
  std::int32_t session_count = 0;
  std::int32_t bag_size = 0;
  std::string created_at;
  std::optional<std::string> latest_run;
  std::vector<Card> cards;      // not a table column
  std::vector<Card> cards_bag;  // not a table column

  bool operator==(const StudySession&) const = default;
};

// Appends the compact JSON text, members in declaration order.
void study_session_to_json(const StudySession& session, std::string& out);
// The JSON value (objects whose members come out in ascending key order), and its compact
// text, which is what the reply of a started run carries.
nlohmann::json study_session_to_json_value(const StudySession& session);
void to_json_value_text(const StudySession& session, std::string& out);
// The same text with the two card lists written in their places by `write_cards(out, list)`
// instead of from `session`: for a reply whose cards are written while their rows are read.
enum class CardList { cards, cards_bag };
void to_json_value_text(const StudySession& session, std::string& out,
                        const std::function<void(std::string& out, CardList list)>& write_cards);

Result<StudySession> study_session_from_json_object(const nlohmann::json& object);
Result<StudySession> study_session_from_json_array(const nlohmann::json& array);
// An object or the array form; any other kind fails ("... expected struct StudySession").
Result<StudySession> study_session_from_json(const nlohmann::json& value);

// Appends the multi-line debug form; `indent` is the indentation of its first line.
void study_session_debug(const StudySession& session, std::string& out, int indent = 0);
std::string study_session_debug(const StudySession& session);

// A row of table `study_sessions`, columns found by name; `cards` and `cards_bag` empty.
Result<StudySession> study_session_from_row(const database::Row& row);

}  // namespace ornifen::models
