/*
 * Every form of a StudySession is driven by one field table: compact JSON text in declaration
 * order or in ascending member-name order, a JSON value parsed from the name-ordered text, readers
 * from a JSON object, a JSON array or a database row, and a debug form. The callback overload
 * walks the same name-ordered members but hands the two card-list members to the caller,
 * recognizing them by name, so a reply can fill those lists while its rows are still being read.
 */
#include "crud/models/session/study_session.h"

#include "crud/models/record_forms.h"

namespace ornifen::models {
namespace {

// The same constants name the members in the field table and are compared against in the callback
// overload, so the two always agree.
constexpr std::string_view cards_name = "cards";
constexpr std::string_view cards_bag_name = "cards_bag";

// `cards` and `cards_bag` are no table columns: a session read from its row has both empty.
constexpr auto study_session_fields = record_fields<StudySession>(
    "StudySession", field<&StudySession::id>("id"), field<&StudySession::title>("title"),
    field<&StudySession::session_count>("session_count"),
    field<&StudySession::bag_size>("bag_size"), field<&StudySession::created_at>("created_at"),
    field<&StudySession::latest_run>("latest_run"), field<&StudySession::cards>(cards_name),
    field<&StudySession::cards_bag>(cards_bag_name));

}  // namespace

void study_session_to_json(const StudySession& session, std::string& out) {
  write_record_json(out, session, study_session_fields, MemberOrder::declaration);
}

void to_json_value_text(const StudySession& session, std::string& out) {
  write_record_json(out, session, study_session_fields, MemberOrder::by_name);
}

void to_json_value_text(const StudySession& session, std::string& out,
                        const std::function<void(std::string& out, CardList list)>& write_cards) {
  // In ascending name order "cards" sorts before "cards_bag", since it is a prefix of it, so the
  // callback sees CardList::cards first; write_started_run relies on this to write the bag only
  // after every card has been stepped.
  write_record_members(out, study_session_fields, MemberOrder::by_name,
                       [&](std::string& text, const Field<StudySession>& field) {
                         if (field.name == cards_name) {
                           write_cards(text, CardList::cards);
                         } else if (field.name == cards_bag_name) {
                           write_cards(text, CardList::cards_bag);
                         } else {
                           field.write_json(text, session, MemberOrder::by_name);
                         }
                       });
}

nlohmann::json study_session_to_json_value(const StudySession& session) {
  std::string text;
  // The value is parsed from the name-ordered text, so its members match the reply text of a
  // started run.
  to_json_value_text(session, text);
  return nlohmann::json::parse(text);
}

Result<StudySession> study_session_from_json_object(const nlohmann::json& object) {
  return read_record_object(object, study_session_fields);
}

Result<StudySession> study_session_from_json_array(const nlohmann::json& array) {
  return read_record_array(array, study_session_fields);
}

Result<StudySession> study_session_from_json(const nlohmann::json& value) {
  return read_record_json(value, study_session_fields);
}

void study_session_debug(const StudySession& session, std::string& out, int indent) {
  write_record_debug(out, session, study_session_fields, indent);
}

std::string study_session_debug(const StudySession& session) {
  std::string out;
  study_session_debug(session, out, 0);
  return out;
}

Result<StudySession> study_session_from_row(const database::Row& row) {
  return read_record_row(row, study_session_fields);
}

}  // namespace ornifen::models
