// Reading records from JSON values: the object and array forms, the failure texts and
// which failure wins when several are present.
#include <gtest/gtest.h>

#include <string>

#include "crud/models/json_reading.h"
#include "crud/models/note/note.h"
#include "crud/models/session/learn_status.h"
#include "crud/models/session/study_session.h"

namespace ornifen::models {
namespace {

using nlohmann::json;

// A complete note in object form. The tests below change or remove single keys of it, so the rest
// of the object stays valid and only the named problem remains.
json full_note() {
  return json::parse(R"({"id":3,"title":"T","text":"body","date":"2024-01-01T00:00:00Z",
      "favorite":true,"labels":"a,b","language":"markdown","updated_at":"u","created_at":"c"})");
}

// A card object with both ids set and empty hint and example. The card tests remove these ids or
// set them to null.
json card_object() {
  return json::parse(R"({"id":12,"session_id":7,"title":"Q","hint":"","description":"A",
      "example":"","learn_status":"NotStarted","session_count":0})");
}

// A valid session with a null latest_run and empty card lists. The failure cases swap one member
// of it for a bad one.
json session_object() {
  return json::parse(R"({"id":7,"title":"Week 1","session_count":2,"bag_size":3,
      "created_at":"2024-09-01 08:00:00","latest_run":null,"cards":[],"cards_bag":[]})");
}

// The value is taken by copy, so calls nest without touching the caller's object. For example,
// with(with(x, "id", ...), "title", ...) changes two keys of a fresh copy. Assigning to an
// existing key replaces it, and a new key is added.
json with(json value, const std::string& key, json member) {
  value[key] = std::move(member);
  return value;
}

// Erasing a key that is absent removes nothing, so the object comes back unchanged.
json without(json value, const std::string& key) {
  value.erase(key);
  return value;
}

// One negative case. `what` is printed beside a failed assertion, and `expected` is the whole
// error text.
struct FailureCase {
  const char* what;
  json input;
  std::string expected;
};

// The nine object members land in the Note fields in the same order as the aggregate below lists
// them.
TEST(NoteFromJson, ReadsEveryFieldOfTheObjectForm) {
  auto note = note_from_json(full_note());
  ASSERT_TRUE(note) << note.error().text;
  EXPECT_EQ(*note,
            (Note{3, "T", "body", "2024-01-01T00:00:00Z", true, "a,b", "markdown", "u", "c"}));
}

// The cases cover missing keys, wrong kinds, i32 bounds, numbers that nlohmann keeps as floating
// point, case-sensitive keys, non-object inputs and array lengths. Where two members are wrong,
// only the error for id is expected, because id is read before title.
TEST(NoteFromJson, FailuresNameTheFirstProblemInKeyOrder) {
  const FailureCase cases[] = {
      {"empty object", json::object(), "missing field `id`"},
      {"only id", json{{"id", 1}}, "missing field `title`"},
      {"id before title in key order", with(with(full_note(), "id", "x"), "title", 5),
       "invalid type: string \"x\", expected i32"},
      {"id above range", with(full_note(), "id", 2147483648LL),
       "invalid value: integer `2147483648`, expected i32"},
      {"id below range", with(full_note(), "id", -2147483649LL),
       "invalid value: integer `-2147483649`, expected i32"},
      {"id with fraction", json::parse(R"({"id":1.0})"),
       "invalid type: floating point `1.0`, expected i32"},
      {"id with exponent", json::parse(R"({"id":1e2})"),
       "invalid type: floating point `100.0`, expected i32"},
      {"id beyond 64 bits", json::parse(R"({"id":18446744073709551616})"),
       "invalid type: floating point `18446744073709552000.0`, expected i32"},
      {"id as unsigned 64 bits", json::parse(R"({"id":18446744073709551615})"),
       "invalid value: integer `18446744073709551615`, expected i32"},
      {"favorite as integer", with(full_note(), "favorite", 1),
       "invalid type: integer `1`, expected a boolean"},
      {"labels null", with(full_note(), "labels", nullptr),
       "invalid type: null, expected a string"},
      {"title as array", with(full_note(), "title", json::array()),
       "invalid type: sequence, expected a string"},
      {"title as object", with(full_note(), "title", json::object()),
       "invalid type: map, expected a string"},
      {"title as boolean", with(full_note(), "title", false),
       "invalid type: boolean `false`, expected a string"},
      {"Title instead of title", with(without(full_note(), "title"), "Title", "T"),
       "missing field `title`"},
      {"a string", json("x"), "invalid type: string \"x\", expected struct Note"},
      {"a string with quote and line feed", json("a\"\n"),
       "invalid type: string \"a\\\"\\n\", expected struct Note"},
      {"null", json(nullptr), "invalid type: null, expected struct Note"},
      {"eight elements", json::parse(R"([1,"t","x","d",true,"l","m","u"])"),
       "invalid length 8, expected struct Note with 9 elements"},
      {"empty array", json::array(), "invalid length 0, expected struct Note with 9 elements"},
      {"ten elements", json::parse(R"([1,"t","x","d",true,"l","m","u","c",0])"),
       "invalid length 10, expected fewer elements in array"},
      {"element of the wrong kind before the length", json::parse(R"([1,2])"),
       "invalid type: integer `2`, expected a string"},
  };
  // The text is compared whole, so any change in wording, quoting or number formatting fails here.
  // ASSERT_FALSE stops before error() is touched on a success.
  for (const auto& c : cases) {
    auto note = note_from_json(c.input);
    ASSERT_FALSE(note) << c.what;
    EXPECT_EQ(note.error().text, c.expected) << c.what;
  }
}

// -2147483648 is the lowest i32 and must read, while one below it fails in the previous test.
// Unknown keys are ignored even when their values have the wrong kind. A nine-element array in
// field order reads to the same note.
TEST(NoteFromJson, AcceptsLimitsUnknownKeysAndTheArrayForm) {
  auto lowest = note_from_json(with(full_note(), "id", -2147483648LL));
  ASSERT_TRUE(lowest);
  EXPECT_EQ(lowest->id, -2147483648);

  // "Title" differs from "title" only in case, so it counts as an unknown key, and its numeric
  // value causes no failure.
  auto extra = note_from_json(with(with(full_note(), "extra", json::parse("[1,{}]")), "Title", 5));
  ASSERT_TRUE(extra) << extra.error().text;
  EXPECT_EQ(*extra, *note_from_json(full_note()));

  auto from_array = note_from_json(
      json::parse(R"([3,"T","body","2024-01-01T00:00:00Z",true,"a,b","markdown","u","c"])"));
  ASSERT_TRUE(from_array) << from_array.error().text;
  EXPECT_EQ(*from_array, *note_from_json(full_note()));
}

// The JSON parser keeps the last of repeated keys, so the reader only ever sees id 2.
TEST(NoteFromJson, RepeatedKeyKeepsTheLastValue) {
  auto note = note_from_json(json::parse(
      R"({"id":1,"id":2,"title":"","text":"","date":"","favorite":false,"labels":"",
          "language":"","updated_at":"","created_at":""})"));
  ASSERT_TRUE(note) << note.error().text;
  EXPECT_EQ(note->id, 2);
}

// A missing key and a null value both give an empty optional, and the two cards then compare
// equal.
TEST(CardFromJson, OptionalIdsMayBeMissingOrNull) {
  auto missing = card_from_json(without(without(card_object(), "id"), "session_id"));
  auto null = card_from_json(with(with(card_object(), "id", nullptr), "session_id", nullptr));
  ASSERT_TRUE(missing) << missing.error().text;
  ASSERT_TRUE(null) << null.error().text;
  EXPECT_FALSE(missing->id);
  EXPECT_FALSE(missing->session_id);
  EXPECT_EQ(*missing, *null);

  // In array form, a leading null leaves id empty, and learn_status is taken as text.
  auto from_array = card_from_json(json::parse(R"([null,7,"Q","","A","","Learned",3])"));
  ASSERT_TRUE(from_array) << from_array.error().text;
  EXPECT_FALSE(from_array->id);
  EXPECT_EQ(from_array->session_id, 7);
  EXPECT_EQ(from_array->learn_status, "Learned");
}

// A failure inside a card list is reported with the card's own message, with no list name or
// index. For example, the second card in cards_bag reports only the missing learn_status. The
// session array form needs eight elements.
TEST(StudySessionFromJson, ReadsCardListsAndReportsTheirFailures) {
  json second_card = without(card_object(), "learn_status");
  const FailureCase cases[] = {
      {"cards null", with(session_object(), "cards", nullptr),
       "invalid type: null, expected a sequence"},
      {"second card lacks learn_status",
       with(session_object(), "cards_bag", json::array({card_object(), second_card})),
       "missing field `learn_status`"},
      {"card as a number", with(session_object(), "cards", json::array({5})),
       "invalid type: integer `5`, expected struct Card"},
      {"missing title", without(session_object(), "title"), "missing field `title`"},
      {"short array", json::array({1, "t"}),
       "invalid length 2, expected struct StudySession with 8 elements"},
      {"a number", json(2.5), "invalid type: floating point `2.5`, expected struct StudySession"},
  };
  for (const auto& c : cases) {
    auto session = study_session_from_json(c.input);
    ASSERT_FALSE(session) << c.what;
    EXPECT_EQ(session.error().text, c.expected) << c.what;
  }

  // One list may mix an object card and an eight-element array card. Leaving out latest_run
  // entirely gives an empty optional, as null does.
  auto session = study_session_from_json(
      without(with(session_object(), "cards",
                   json::array({card_object(), json::parse(R"([1,7,"B","","","","",0])")})),
              "latest_run"));
  ASSERT_TRUE(session) << session.error().text;
  EXPECT_FALSE(session->latest_run);
  ASSERT_EQ(session->cards.size(), 2u);
  EXPECT_EQ(session->cards[0].title, "Q");
  EXPECT_EQ(session->cards[1].title, "B");
  EXPECT_TRUE(session->cards_bag.empty());
}

// Doubles are written in plain decimal with no exponent, and whole values keep ".0". So 1e21 is
// spelled out in full, and -0.0 keeps its sign.
TEST(DescribeJsonValue, FloatingPointNumbersInShortestPlainForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.0", "floating point `1.0`"},        {"-0.5", "floating point `-0.5`"},
      {"0.1", "floating point `0.1`"},        {"1e21", "floating point `1000000000000000000000.0`"},
      {"1e-7", "floating point `0.0000001`"}, {"123.456", "floating point `123.456`"},
      {"-0.0", "floating point `-0.0`"},      {"7.0", "floating point `7.0`"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(describe_json_value(json::parse(text)), expected) << text;
  }
}

// The weights follow the list order, 0 to 4, and each name reads back unchanged. Matching is
// exact: a different case, surrounding spaces or the empty string give "VariantNotFound".
TEST(LearnStatus, ParsesTheFiveNamesExactly) {
  const std::pair<const char*, int> known[] = {{"NotStarted", 0},
                                               {"LowConfidence", 1},
                                               {"MediumConfidence", 2},
                                               {"HighConfidence", 3},
                                               {"Learned", 4}};
  for (const auto& [name, weight] : known) {
    auto status = learn_status_parse(name);
    ASSERT_TRUE(status) << name;
    EXPECT_EQ(learn_status_weight(*status), weight);
    EXPECT_EQ(learn_status_name(*status), name);
  }
  for (const char* unknown : {"notstarted", " NotStarted", "NotStarted ", ""}) {
    auto status = learn_status_parse(unknown);
    ASSERT_FALSE(status) << unknown;
    EXPECT_EQ(status.error().text, "VariantNotFound");
  }
}

}  // namespace
}  // namespace ornifen::models
