// The command argument readers: the key lookup, the bytes payload and the conversion
// failures, each wrapped into the call's rejection text.
#include <gtest/gtest.h>

#include <string>

#include "lib/commands/argument_readers.h"

namespace ornifen::commands {
namespace {

using bridge::BytesPayload;
using bridge::InvokePayload;
using bridge::Json;

// Parses JSON text into the JSON form of a payload; the bytes form is built directly further down.
InvokePayload args(const char* json_text) { return Json::parse(json_text); }

TEST(IntegerArgument, FailureTexts) {
  struct Case {
    const char* command;
    const char* payload;
    // True selects the 64-bit reader, false the 32-bit one.
    bool wide;
    std::string expected;
  };
  // Notable cases: an array holds no keys, so "[1]" is missing id; "Id" does not match "id"; 7.0
  // is refused although it is whole; 3000000000 is above 2147483647; 9223372036854775808 is one
  // more than the largest i64.
  const Case cases[] = {
      {"note_delete", "{}", false,
       "invalid args `id` for command `note_delete`: command note_delete missing required key id"},
      {"create_study_session", "{}", false,
       "invalid args `id` for command `create_study_session`: command create_study_session "
       "missing required key id"},
      {"note_delete", "[1]", false,
       "invalid args `id` for command `note_delete`: command note_delete missing required key id"},
      {"note_delete", R"({"Id":1})", false,
       "invalid args `id` for command `note_delete`: command note_delete missing required key id"},
      {"note_delete", R"({"id":null})", false,
       "invalid args `id` for command `note_delete`: invalid type: null, expected i32"},
      {"note_delete", R"({"id":true})", false,
       "invalid args `id` for command `note_delete`: invalid type: boolean `true`, expected i32"},
      {"note_delete", R"({"id":"7"})", false,
       "invalid args `id` for command `note_delete`: invalid type: string \"7\", expected i32"},
      {"note_delete", R"({"id":7.0})", false,
       "invalid args `id` for command `note_delete`: invalid type: floating point `7.0`, "
       "expected i32"},
      {"start_study_session", R"({"id":1.5})", false,
       "invalid args `id` for command `start_study_session`: invalid type: floating point "
       "`1.5`, expected i32"},
      {"note_delete", R"({"id":[]})", false,
       "invalid args `id` for command `note_delete`: invalid type: sequence, expected i32"},
      {"note_delete", R"({"id":{}})", false,
       "invalid args `id` for command `note_delete`: invalid type: map, expected i32"},
      {"note_delete", R"({"id":3000000000})", false,
       "invalid args `id` for command `note_delete`: invalid value: integer `3000000000`, "
       "expected i32"},
      {"session_delete", R"({"id":9223372036854775808})", true,
       "invalid args `id` for command `session_delete`: invalid value: integer "
       "`9223372036854775808`, expected i64"},
      {"session_delete", R"({"id":false})", true,
       "invalid args `id` for command `session_delete`: invalid type: boolean `false`, expected "
       "i64"},
  };
  for (const auto& c : cases) {
    const auto payload = args(c.payload);
    // .error() is read directly, so every case must fail.
    const std::string text = c.wide ? int64_from_invoke_args(c.command, "id", payload).error().text
                                    : int32_from_invoke_args(c.command, "id", payload).error().text;
    EXPECT_EQ(text, c.expected) << c.payload;
  }
}

TEST(IntegerArgument, ReadsWithinRangeAndKeepsTheLastRepeatedKey) {
  // The smallest i32, -2147483648, is accepted, and unrelated keys are ignored.
  EXPECT_EQ(*int32_from_invoke_args("note_delete", "id", args(R"({"id":-2147483648,"x":1})")),
            -2147483648);
  // With a repeated key, the last value, 2, is the one read.
  EXPECT_EQ(*int32_from_invoke_args("note_delete", "id", args(R"({"id":1,"id":2})")), 2);
  // 3000000000, too large for i32, fits the 64-bit reader, as does the smallest i64.
  EXPECT_EQ(*int64_from_invoke_args("session_delete", "id", args(R"({"id":3000000000})")),
            3000000000);
  EXPECT_EQ(*int64_from_invoke_args("session_delete", "id", args(R"({"id":-9223372036854775808})")),
            INT64_MIN);
}

TEST(RecordArgument, ReasonsOfTheRecordReaders) {
  // Every field but title is present, and the reason names the missing one.
  auto missing_title = note_from_invoke_args(
      "note_insert", "note",
      args(R"({"note":{"id":0,"text":"","date":"","favorite":false,"labels":"",
               "language":"","updated_at":"","created_at":""}})"));
  ASSERT_FALSE(missing_title);
  EXPECT_EQ(missing_title.error().text,
            "invalid args `note` for command `note_insert`: missing field `title`");

  auto string_note = note_from_invoke_args("note_update", "note", args(R"({"note":"x"})"));
  EXPECT_EQ(string_note.error().text,
            "invalid args `note` for command `note_update`: invalid type: string \"x\", expected "
            "struct Note");

  // The payload holds "note", not "session", so the key itself is missing before any conversion.
  auto no_session =
      study_session_from_invoke_args("finish_study_session", "session", args(R"({"note":{}})"));
  EXPECT_EQ(no_session.error().text,
            "invalid args `session` for command `finish_study_session`: command "
            "finish_study_session missing required key session");

  // A session may also arrive as a positional array; here its last element holds one card whose
  // seventh element, "Learned", becomes that card's learn_status.
  auto session = study_session_from_invoke_args(
      "finish_study_session", "session",
      args(R"({"session":[1,"S",2,3,"c",null,[],[[null,1,"Q","h","d","e","Learned",2]]]})"));
  ASSERT_TRUE(session) << session.error().text;
  ASSERT_EQ(session->cards_bag.size(), 1u);
  EXPECT_EQ(session->cards_bag[0].learn_status, "Learned");
}

TEST(BytesPayload, EveryReaderRefusesIt) {
  // A bytes payload has no keys, so each reader reports it instead of a missing key.
  const InvokePayload bytes = BytesPayload{{1, 2, 3}};
  EXPECT_EQ(int32_from_invoke_args("note_delete", "id", bytes).error().text,
            "invalid args `id` for command `note_delete`: command note_delete expected a value "
            "for key id but the IPC call used a bytes payload");
  EXPECT_EQ(note_from_invoke_args("note_insert", "note", bytes).error().text,
            "invalid args `note` for command `note_insert`: command note_insert expected a value "
            "for key note but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace ornifen::commands
