// Card: a stored flash card of a study session, with its JSON forms (text, value, reading),
// its debug form and its reader from a row of table `cards`. Plain value. Used by the
// session commands, the card extraction and the command argument readers.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "crud/models/row_reading.h"
#include "database/sql.h"

namespace ornifen::models {

enum class MemberOrder;

struct Card {
  std::optional<std::int32_t> id;
  std::optional<std::int32_t> session_id;
  std::string title;
  std::string hint;
  std::string description;
  std::string example;
  std::string learn_status;  // the name of a LearnStatus; carried unchanged
  std::int32_t session_count = 0;

  bool operator==(const Card&) const = default;
};

// Appends the compact JSON text, members in declaration order.
void card_to_json(const Card& card, std::string& out);
// The JSON value (an object whose members come out in ascending key order), and its text.
nlohmann::json card_to_json_value(const Card& card);
void to_json_value_text(const Card& card, std::string& out);

Result<Card> card_from_json_object(const nlohmann::json& object);
Result<Card> card_from_json_array(const nlohmann::json& array);
// An object or the array form; any other kind fails ("... expected struct Card").
Result<Card> card_from_json(const nlohmann::json& value);
// A list of cards from a JSON array ("... expected a sequence" for anything else).
Result<std::vector<Card>> card_list_from_json_array(const nlohmann::json& value);
// The forms of a list of cards, for the field tables of records that hold one
// (record_forms.h): reading, JSON text in either member order, debug form.
Result<void> read_value(const nlohmann::json& value, std::vector<Card>& field);
void write_json_value(std::string& out, const std::vector<Card>& cards, MemberOrder order);
void write_debug_value(std::string& out, const std::vector<Card>& cards, int indent);

// Appends the multi-line debug form; `indent` is the indentation of its first line.
void card_debug(const Card& card, std::string& out, int indent = 0);
// Asks for the texts of `card` to be brought near, for a writer of many cards' forms in a row
// that is about to reach it: the texts lie apart from the cards, each in memory of its own.
void prefetch_card_texts(const Card& card);
std::string card_debug(const Card& card);

// A row of table `cards`, columns found by name.
Result<Card> card_from_row(const database::Row& row);
// The same in place, for row after row of one statement: `card` keeps its buffers.
Result<void> card_from_row(const database::RowView& row, ColumnPositions& columns, Card& card);

}  // namespace ornifen::models
