#include "crud/models/session/study_session.h"

#include <array>

#include "crud/models/debug_writing.h"
#include "crud/models/json_reading.h"
#include "crud/models/json_writing.h"
#include "crud/models/row_reading.h"

namespace ornifen::models {
namespace {

constexpr std::array study_session_json_fields = {
    json_field<&StudySession::id>("id"),
    json_field<&StudySession::title>("title"),
    json_field<&StudySession::session_count>("session_count"),
    json_field<&StudySession::bag_size>("bag_size"),
    json_field<&StudySession::created_at>("created_at"),
    json_field<&StudySession::latest_run>("latest_run"),
    json_field<&StudySession::cards>("cards"),
    json_field<&StudySession::cards_bag>("cards_bag"),
};
constexpr JsonRecordForm<StudySession> study_session_json_form{
    "struct StudySession", "struct StudySession with 8 elements", study_session_json_fields};

// `cards` and `cards_bag` are no table columns.
constexpr std::array study_session_row_columns = {
    row_column<&StudySession::id>("id"),
    row_column<&StudySession::title>("title"),
    row_column<&StudySession::session_count>("session_count"),
    row_column<&StudySession::bag_size>("bag_size"),
    row_column<&StudySession::created_at>("created_at"),
    row_column<&StudySession::latest_run>("latest_run"),
};

void append_card_list(std::string& out, const std::vector<Card>& cards) {
  out += '[';
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (i > 0) out += ',';
    card_to_json(cards[i], out);
  }
  out += ']';
}

nlohmann::json card_list_value(const std::vector<Card>& cards) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& card : cards) list.push_back(card_to_json_value(card));
  return list;
}

}  // namespace

void study_session_to_json(const StudySession& session, std::string& out) {
  JsonObjectWriter object(out);
  object.optional_integer("id", session.id);
  object.text("title", session.title);
  object.integer("session_count", session.session_count);
  object.integer("bag_size", session.bag_size);
  object.text("created_at", session.created_at);
  object.optional_text("latest_run", session.latest_run);
  append_card_list(object.member("cards"), session.cards);
  append_card_list(object.member("cards_bag"), session.cards_bag);
  object.finish();
}

nlohmann::json study_session_to_json_value(const StudySession& session) {
  // The default JSON object keeps its members ordered by key.
  nlohmann::json value = nlohmann::json::object();
  value["id"] = session.id ? nlohmann::json(*session.id) : nlohmann::json(nullptr);
  value["title"] = session.title;
  value["session_count"] = session.session_count;
  value["bag_size"] = session.bag_size;
  value["created_at"] = session.created_at;
  value["latest_run"] =
      session.latest_run ? nlohmann::json(*session.latest_run) : nlohmann::json(nullptr);
  value["cards"] = card_list_value(session.cards);
  value["cards_bag"] = card_list_value(session.cards_bag);
  return value;
}

Result<StudySession> study_session_from_json_object(const nlohmann::json& object) {
  return read_json_object(object, study_session_json_form);
}

Result<StudySession> study_session_from_json_array(const nlohmann::json& array) {
  return read_json_array(array, study_session_json_form);
}

Result<StudySession> study_session_from_json(const nlohmann::json& value) {
  return read_json_record(value, study_session_json_form);
}

void study_session_debug(const StudySession& session, std::string& out, int indent) {
  auto write_card = [](std::string& text, const Card& card, int card_indent) {
    card_debug(card, text, card_indent);
  };
  DebugRecordWriter record(out, "StudySession", indent);
  record.optional_integer("id", session.id);
  record.text("title", session.title);
  record.integer("session_count", session.session_count);
  record.integer("bag_size", session.bag_size);
  record.text("created_at", session.created_at);
  record.optional_text("latest_run", session.latest_run);
  record.list("cards", session.cards, write_card);
  record.list("cards_bag", session.cards_bag, write_card);
  record.finish();
}

std::string study_session_debug(const StudySession& session) {
  std::string out;
  study_session_debug(session, out, 0);
  return out;
}

Result<StudySession> study_session_from_row(const database::Row& row) {
  return read_row<StudySession>(row, study_session_row_columns);
}

}  // namespace ornifen::models
