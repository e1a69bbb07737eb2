// The dispatcher: exact name matching, detached tasks answered once, argument failures
// that leave the database untouched, and the reply forms.
#include <gtest/gtest.h>

#include "command_test_host.h"
#include "test_database.h"

namespace ornifen::commands {
namespace {

using bridge::BytesPayload;
using bridge::CommandRequest;
using bridge::InvokePayload;
using bridge::Json;

using testing::TestCommandHost;

TEST(DispatchCommand, NamesMustMatchExactly) {
  // The fresh database starts with two seeded notes.
  TestCommandHost host(testing::fresh_database());
  // Near misses in case, spacing, separators and length, plus the empty name; none of them may be
  // dispatched.
  for (const char* name : {"Note_select", "NOTE_SELECT", "note_select ", " note_select",
                           "noteselect", "note-select", "note_selec", "note_select_all", ""}) {
    bool answered = false;
    CommandRequest request{name, Json::object(),
                           [&](bool, bridge::ReplyValue) { answered = true; }};
    // An unknown name returns false without calling the reply callback, leaving the request for
    // the host to answer.
    EXPECT_FALSE(dispatch_command(host, request)) << '"' << name << '"';
    EXPECT_FALSE(answered);
    EXPECT_EQ(request.name, name);  // untouched, for the host to answer
  }
  // The host answers an unmatched name with "Command <name> not found".
  auto reply = host.call("Note_select", "{}");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, Json("Command Note_select not found"));
}

TEST(DispatchCommand, CommandsWithoutArgumentIgnoreWhatThePageSends) {
  TestCommandHost host(testing::fresh_database());
  // The note table is emptied, so each successful reply is the text [].
  testing::sql(*host.managed_state().find<database::DatabasePool>(), "DELETE FROM note");
  // An object, a wrong key, a null and a bytes payload are all ignored by a command that takes no
  // argument.
  for (InvokePayload payload :
       {InvokePayload(Json::object()), InvokePayload(Json::parse(R"({"id":"x"})")),
        InvokePayload(Json(nullptr)), InvokePayload(BytesPayload{{7}})}) {
    auto reply = host.call("note_select", payload);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.value, Json("[]"));  // a JSON string holding the text []
  }
}

TEST(DispatchCommand, ArgumentFailuresRejectBeforeTheWork) {
  TestCommandHost host(testing::fresh_database());
  const auto& pool = *host.managed_state().find<database::DatabasePool>();
  struct Case {
    const char* command;
    const char* args;
    const char* expected;
  };
  // Each case is rejected with the reader's text before the command's work starts.
  const Case failures[] = {
      {"note_delete", "{}",
       "invalid args `id` for command `note_delete`: command note_delete missing required key id"},
      {"note_delete", R"({"id":true})",
       "invalid args `id` for command `note_delete`: invalid type: boolean `true`, expected i32"},
      {"note_delete", R"({"id":"1"})",
       "invalid args `id` for command `note_delete`: invalid type: string \"1\", expected i32"},
      {"note_delete", R"({"id":1.0})",
       "invalid args `id` for command `note_delete`: invalid type: floating point `1.0`, "
       "expected i32"},
      {"note_delete", R"({"id":3000000000})",
       "invalid args `id` for command `note_delete`: invalid value: integer `3000000000`, "
       "expected i32"},
      {"note_insert", R"({"note":{"id":0}})",
       "invalid args `note` for command `note_insert`: missing field `title`"},
      {"note_update", R"({"note":null})",
       "invalid args `note` for command `note_update`: invalid type: null, expected struct Note"},
      {"create_study_session", "{}",
       "invalid args `id` for command `create_study_session`: command create_study_session "
       "missing required key id"},
      {"session_delete", R"({"id":9223372036854775808})",
       "invalid args `id` for command `session_delete`: invalid value: integer "
       "`9223372036854775808`, expected i64"},
  };
  for (const auto& c : failures) {
    auto reply = host.call(c.command, c.args);
    EXPECT_FALSE(reply.ok) << c.args;
    EXPECT_EQ(reply.value, Json(c.expected));
  }
  auto reply = host.call("note_delete", InvokePayload(BytesPayload{{1}}));
  EXPECT_EQ(reply.value, Json("invalid args `id` for command `note_delete`: command note_delete "
                              "expected a value for key id but the IPC call used a bytes payload"));
  // The two seed notes are still there.
  EXPECT_EQ(testing::sql(pool, "SELECT * FROM note").rows.size(), 2u);

  // The same id is refused by a 32-bit reader and accepted by the 64-bit one.
  auto wide = host.call("session_delete", R"({"id":3000000000})");
  EXPECT_TRUE(wide.ok) << wide.value;
  EXPECT_EQ(wide.value, Json(0));
}

TEST(DispatchCommand, MissingPoolIsRejectedNamingTheState) {
  // A host without a database pool in its managed state; the rejection names both the missing
  // `state` and the command.
  TestCommandHost host;
  auto reply = host.call("note_select", "{}");
  EXPECT_FALSE(reply.ok);
  EXPECT_NE(reply.value.get<std::string>().find("`state`"), std::string::npos);
  EXPECT_NE(reply.value.get<std::string>().find("`note_select`"), std::string::npos);
}

TEST(ReplyForms, EachFormAndTheRejection) {
  const std::string object = R"({"bag_size":3,"cards":[],"title":"S"})";
  // Object passes its text through as raw JSON; IdText wraps "12" into a JSON string; Count, Flag
  // and Nothing give a number, a boolean and null.
  EXPECT_EQ(make_reply<ReplyForm::Object>(Result<std::string>(object)).value.json(), object);
  EXPECT_EQ(make_reply<ReplyForm::IdText>(Result<std::string>("12")).value.json(), R"("12")");
  EXPECT_EQ(make_reply<ReplyForm::Count>(Result<std::uint64_t>(std::uint64_t{0})).value.json(),
            "0");
  EXPECT_EQ(make_reply<ReplyForm::Flag>(Result<bool>(false)).value.json(), "false");
  EXPECT_EQ(make_reply<ReplyForm::Nothing>(Result<void>()).value.json(), "null");
  // A failure gives ok false and the error text as a JSON string.
  auto failed = make_reply<ReplyForm::Count>(Result<std::uint64_t>(Error{"Failed: x"}));
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value.json(), R"("Failed: x")");
}

}  // namespace
}  // namespace ornifen::commands
