#include "crud/models/session/card.h"

#include <array>

#include "crud/models/debug_writing.h"
#include "crud/models/json_reading.h"
#include "crud/models/json_writing.h"
#include "crud/models/row_reading.h"

namespace ornifen::models {
namespace {

constexpr std::array card_json_fields = {
    json_field<&Card::id>("id"),
    json_field<&Card::session_id>("session_id"),
    json_field<&Card::title>("title"),
    json_field<&Card::hint>("hint"),
    json_field<&Card::description>("description"),
    json_field<&Card::example>("example"),
    json_field<&Card::learn_status>("learn_status"),
    json_field<&Card::session_count>("session_count"),
};
constexpr JsonRecordForm<Card> card_json_form{"struct Card", "struct Card with 8 elements",
                                              card_json_fields};

constexpr std::array card_row_columns = {
    row_column<&Card::id>("id"),
    row_column<&Card::session_id>("session_id"),
    row_column<&Card::title>("title"),
    row_column<&Card::hint>("hint"),
    row_column<&Card::description>("description"),
    row_column<&Card::example>("example"),
    row_column<&Card::learn_status>("learn_status"),
    row_column<&Card::session_count>("session_count"),
};

nlohmann::json optional_json(const std::optional<std::int32_t>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

void card_to_json(const Card& card, std::string& out) {
  JsonObjectWriter object(out);
  object.optional_integer("id", card.id);
  object.optional_integer("session_id", card.session_id);
  object.text("title", card.title);
  object.text("hint", card.hint);
  object.text("description", card.description);
  object.text("example", card.example);
  object.text("learn_status", card.learn_status);
  object.integer("session_count", card.session_count);
  object.finish();
}

nlohmann::json card_to_json_value(const Card& card) {
  // The default JSON object keeps its members ordered by key.
  nlohmann::json value = nlohmann::json::object();
  value["id"] = optional_json(card.id);
  value["session_id"] = optional_json(card.session_id);
  value["title"] = card.title;
  value["hint"] = card.hint;
  value["description"] = card.description;
  value["example"] = card.example;
  value["learn_status"] = card.learn_status;
  value["session_count"] = card.session_count;
  return value;
}

Result<Card> card_from_json_object(const nlohmann::json& object) {
  return read_json_object(object, card_json_form);
}

Result<Card> card_from_json_array(const nlohmann::json& array) {
  return read_json_array(array, card_json_form);
}

Result<Card> card_from_json(const nlohmann::json& value) {
  return read_json_record(value, card_json_form);
}

Result<std::vector<Card>> card_list_from_json_array(const nlohmann::json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<Card> cards;
  cards.reserve(value.size());
  for (const auto& element : value) {
    auto card = card_from_json(element);
    if (!card) return std::move(card).error();
    cards.push_back(std::move(card).value());
  }
  return cards;
}

Result<void> read_value(const nlohmann::json& value, std::vector<Card>& field) {
  auto cards = card_list_from_json_array(value);
  if (!cards) return std::move(cards).error();
  field = std::move(cards).value();
  return {};
}

void card_debug(const Card& card, std::string& out, int indent) {
  DebugRecordWriter record(out, "Card", indent);
  record.optional_integer("id", card.id);
  record.optional_integer("session_id", card.session_id);
  record.text("title", card.title);
  record.text("hint", card.hint);
  record.text("description", card.description);
  record.text("example", card.example);
  record.text("learn_status", card.learn_status);
  record.integer("session_count", card.session_count);
  record.finish();
}

std::string card_debug(const Card& card) {
  std::string out;
  card_debug(card, out, 0);
  return out;
}

Result<Card> card_from_row(const database::Row& row) {
  return read_row<Card>(row, card_row_columns);
}

}  // namespace ornifen::models
