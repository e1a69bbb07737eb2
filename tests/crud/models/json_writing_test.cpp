// The compact JSON text form (declaration order, exact escapes) and the JSON value form
// (keys in ascending byte order) of the records.
#include <gtest/gtest.h>

#include <string>

#include "crud/models/note/note.h"
#include "crud/models/session/study_session.h"

namespace ornifen::models {
namespace {

// A card with both optional ids set, shared by the text and value forms so the two can be
// compared.
Card example_card() { return Card{12, 7, "Q", "", "A", "", "NotStarted", 0}; }

// card_to_json writes the members in field declaration order. card_to_json_value builds a nlohmann
// object, whose default map sorts keys, so dump() lists them in ascending byte order.
TEST(JsonText, CardInDeclarationOrderAndAsValueInKeyOrder) {
  std::string text;
  card_to_json(example_card(), text);
  EXPECT_EQ(text, R"({"id":12,"session_id":7,"title":"Q","hint":"","description":"A","example":"",)"
                  R"("learn_status":"NotStarted","session_count":0})");
  EXPECT_EQ(card_to_json_value(example_card()).dump(),
            R"({"description":"A","example":"","hint":"","id":12,"learn_status":"NotStarted",)"
            R"("session_count":0,"session_id":7,"title":"Q"})");
}

TEST(JsonText, EscapesExactlyTheControlCharactersQuoteAndBackslash) {
  // The title holds a tab, a quote and a two-byte UTF-8 letter. The text holds every short escape,
  // a slash, two control characters and DEL.
  Note note{-5, "tab\t quote\" é", "\b\f\n\r\\/\x01\x1f\x7f", "", false, "", "", "", ""};
  std::string text;
  note_to_json(note, text);
  EXPECT_EQ(text,
            "{\"id\":-5,\"title\":\"tab\\t quote\\\" é\",\"text\":\"\\b\\f\\n\\r\\\\/"
            "\\u0001\\u001f\x7f\",\"date\":\"\",\"favorite\":false,\"labels\":\"\","
            "\"language\":\"\",\"updated_at\":\"\",\"created_at\":\"\"}");
  // The text reads back to the same note.
  EXPECT_EQ(*note_from_json(nlohmann::json::parse(text)), note);
}

// Empty optionals are written as null rather than left out, and empty card lists are written as
// [].
TEST(JsonText, StudySessionWithAbsentFieldsAndCardLists) {
  StudySession session{std::nullopt, "S", 1, 3, "2024-09-01 08:00:00", std::nullopt, {}, {}};
  std::string text;
  study_session_to_json(session, text);
  EXPECT_EQ(text,
            R"({"id":null,"title":"S","session_count":1,"bag_size":3,)"
            R"("created_at":"2024-09-01 08:00:00","latest_run":null,"cards":[],"cards_bag":[]})");

  session.id = 7;
  session.latest_run = "2024-09-02 10:00:00";
  // Card{} has empty ids, which the value form writes as null inside the list.
  session.cards = {example_card(), Card{}};
  session.cards_bag = {example_card()};
  EXPECT_EQ(study_session_to_json_value(session).dump(),
            R"({"bag_size":3,"cards":[)"
            R"({"description":"A","example":"","hint":"","id":12,"learn_status":"NotStarted",)"
            R"("session_count":0,"session_id":7,"title":"Q"},)"
            R"({"description":"","example":"","hint":"","id":null,"learn_status":"",)"
            R"("session_count":0,"session_id":null,"title":""}],"cards_bag":[)"
            R"({"description":"A","example":"","hint":"","id":12,"learn_status":"NotStarted",)"
            R"("session_count":0,"session_id":7,"title":"Q"}],)"
            R"("created_at":"2024-09-01 08:00:00","id":7,"latest_run":"2024-09-02 10:00:00",)"
            R"("session_count":1,"title":"S"})");

  // The text is rebuilt from empty and read back. Both card lists must survive, so writing and
  // reading agree on every field, including the nested cards.
  text.clear();
  study_session_to_json(session, text);
  auto read_back = study_session_from_json(nlohmann::json::parse(text));
  ASSERT_TRUE(read_back) << read_back.error().text;
  EXPECT_EQ(*read_back, session);
}

}  // namespace
}  // namespace ornifen::models
