/*
 * Gives the Card record all its forms through one field table. These are JSON text in declaration
 * or name order, a parsed JSON value, reading from a JSON object, array or list, debug text alone
 * or in a list, and reading from a table row. Each function hands card_fields to the generic
 * writer or reader of record_forms.h. The std::vector<Card> overloads let another record hold a
 * list of cards as a field.
 */
#include "crud/models/session/card.h"

#include "crud/models/record_forms.h"

namespace ornifen::models {
namespace {

// This order is the member order of the declaration-ordered JSON, the debug form and the array
// form. The by_name order is sorted from these names when the table is built at compile time.
constexpr auto card_fields = record_fields<Card>(
    "Card", field<&Card::id>("id"), field<&Card::session_id>("session_id"),
    field<&Card::title>("title"), field<&Card::hint>("hint"),
    field<&Card::description>("description"), field<&Card::example>("example"),
    field<&Card::learn_status>("learn_status"), field<&Card::session_count>("session_count"));

// How far ahead of the card whose form is written its successor's texts are asked for.
constexpr std::size_t kPrefetchedCardsAhead = 8;

}  // namespace

void card_to_json(const Card& card, std::string& out) {
  write_record_json(out, card, card_fields, MemberOrder::declaration);
}

void to_json_value_text(const Card& card, std::string& out) {
  write_record_json(out, card, card_fields, MemberOrder::by_name);
}

// Built by writing the name-ordered text and parsing it back, so the value holds exactly the
// members that to_json_value_text writes.
nlohmann::json card_to_json_value(const Card& card) {
  std::string text;
  to_json_value_text(card, text);
  return nlohmann::json::parse(text);
}

Result<Card> card_from_json_object(const nlohmann::json& object) {
  return read_record_object(object, card_fields);
}

Result<Card> card_from_json_array(const nlohmann::json& array) {
  return read_record_array(array, card_fields);
}

Result<Card> card_from_json(const nlohmann::json& value) {
  return read_record_json(value, card_fields);
}

// Each element may be in object or array form. The first element that fails fails the whole list,
// and a value that is not an array is refused as "a sequence".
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

// `field` is overwritten only when the whole list reads, so a failure leaves it as it was.
Result<void> read_value(const nlohmann::json& value, std::vector<Card>& field) {
  auto cards = card_list_from_json_array(value);
  if (!cards) return std::move(cards).error();
  field = std::move(cards).value();
  return {};
}

void write_json_value(std::string& out, const std::vector<Card>& cards, MemberOrder order) {
  write_json_list(out, cards, [order](std::string& text, const Card& card) {
    write_record_json(text, card, card_fields, order);
  });
}

// Asks the processor to bring the start of each text's bytes into cache before they are copied. It
// is only a hint and changes nothing in the output.
void prefetch_card_texts(const Card& card) {
  for (const std::string* text :
       {&card.title, &card.hint, &card.description, &card.example, &card.learn_status}) {
    __builtin_prefetch(text->data());
  }
}

void write_debug_value(std::string& out, const std::vector<Card>& cards, int indent) {
  write_debug_list(out, cards, indent, [&](std::string& text, const Card& card, int card_indent) {
    // The card's position comes from its address within `cards`. The card kPrefetchedCardsAhead
    // places further on, if there is one, is prefetched while this one is written.
    const auto ahead = static_cast<std::size_t>(&card - cards.data()) + kPrefetchedCardsAhead;
    if (ahead < cards.size()) prefetch_card_texts(cards[ahead]);
    write_record_debug(text, card, card_fields, card_indent);
  });
}

void card_debug(const Card& card, std::string& out, int indent) {
  write_record_debug(out, card, card_fields, indent);
}

std::string card_debug(const Card& card) {
  std::string out;
  card_debug(card, out, 0);
  return out;
}

Result<Card> card_from_row(const database::Row& row) { return read_record_row(row, card_fields); }

// Reuses the text buffers of `card` and the column positions found on the first row, so a
// statement's rows can be read one after another into one record.
Result<void> card_from_row(const database::RowView& row, ColumnPositions& columns, Card& card) {
  return read_record_row(row, card_fields, columns, card);
}

}  // namespace ornifen::models
