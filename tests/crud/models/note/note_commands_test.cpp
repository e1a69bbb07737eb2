// The four note commands through the dispatcher on a real database file: replies, stored
// rows, error prefixes, debug prints and calls in flight at the same time.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "command_test_host.h"
#include "crud/models/note/note.h"
#include "direct_database.h"
#include "faulty_files.h"
#include "test_database.h"

namespace ornifen::commands {
namespace {

using bridge::InvokePayload;
using bridge::Json;

using database::SqlText;
using testing::TestCommandHost;

// updated_at and created_at get different timestamps, so the tests can tell which value a command
// stored in which column.
Json note_json(int id, const std::string& title, const std::string& text = "body") {
  return Json{{"id", id},
              {"title", title},
              {"text", text},
              {"date", "2024-09-01T10:00:00.000Z"},
              {"favorite", true},
              {"labels", "a"},
              {"language", "markdown"},
              {"updated_at", "2024-09-01T10:00:01.000Z"},
              {"created_at", "2024-09-01T10:00:02.000Z"}};
}

// The commands expect the note under a "note" key of the argument object.
InvokePayload with_note(Json note) { return Json{{"note", std::move(note)}}; }

// Each test runs on a fresh database through the command host. pool() returns the pool kept in the
// host's managed state, so direct SQL here and the commands work on the same file.
class NoteCommands : public ::testing::Test {
 protected:
  // The note table is emptied so that the row counts and id orders checked below start from
  // nothing.
  NoteCommands() : host_(testing::fresh_database()) { testing::sql(pool(), "DELETE FROM note"); }
  const database::DatabasePool& pool() {
    return *host_.managed_state().find<database::DatabasePool>();
  }

  // Reads the table directly in ascending id order, not through note_select. Each read is
  // dereferenced, so every row must decode.
  std::vector<models::Note> stored_notes() {
    std::vector<models::Note> notes;
    for (const auto& row : testing::sql(pool(), "SELECT * FROM note ORDER BY id").rows) {
      notes.push_back(*models::note_from_row(row));
    }
    return notes;
  }

  // Returns the reply text, or an empty string when the reply is not a string. A failed insert is
  // recorded by EXPECT_TRUE but does not stop the test here.
  std::string insert(const Json& note) {
    auto reply = host_.call("note_insert", with_note(note));
    EXPECT_TRUE(reply.ok) << reply.value;
    return reply.value.is_string() ? reply.value.get<std::string>() : "";
  }

  TestCommandHost host_;
};

// The reply is the new id as a JSON string, and two inserts in a row get consecutive ids.
TEST_F(NoteCommands, InsertStoresTheArgumentAndRepliesTheNewIdAsText) {
  const std::string first = insert(note_json(0, "A"));
  const std::string second = insert(note_json(0, "A"));
  EXPECT_NE(first, second);
  EXPECT_EQ(std::to_string(std::stoi(first) + 1), second);

  auto notes = stored_notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(std::to_string(notes[0].id), first);
  EXPECT_EQ(notes[0].created_at, "2024-09-01T10:00:02.000Z");  // not the column default
  EXPECT_EQ(notes[0].updated_at, "2024-09-01T10:00:01.000Z");
  EXPECT_TRUE(notes[0].favorite);
  // typeof() reports the storage class, so this checks that favorite is stored as the integer 1
  // rather than as text.
  auto favorite = testing::sql(pool(), "SELECT typeof(favorite) AS t, favorite FROM note");
  EXPECT_EQ(*favorite.rows[0].find("t"), database::SqlValue(SqlText{"integer"}));
  EXPECT_EQ(*favorite.rows[0].find("favorite"), database::SqlValue(std::int64_t{1}));
}

TEST_F(NoteCommands, UpdateOverwritesAllButCreatedAt) {
  const std::string id = insert(note_json(0, "before"));
  Json changed = note_json(std::stoi(id), "after", "new body");
  changed["favorite"] = false;
  changed["updated_at"] = "later";
  // The created_at sent here must not reach the row; the row keeps the insert's value.
  changed["created_at"] = "ignored";
  auto reply = host_.call("note_update", with_note(changed));
  ASSERT_TRUE(reply.ok) << reply.value;
  EXPECT_EQ(reply.value, Json(id));

  auto notes = stored_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "after");
  EXPECT_EQ(notes[0].text, "new body");
  EXPECT_FALSE(notes[0].favorite);
  EXPECT_EQ(notes[0].updated_at, "later");
  EXPECT_EQ(notes[0].created_at, "2024-09-01T10:00:02.000Z");

  // An id that no row has still answers with that id and changes nothing.
  reply = host_.call("note_update", with_note(note_json(-5, "ghost")));
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, Json("-5"));
  EXPECT_EQ(stored_notes(), notes);
}

// The reply is the number of rows removed: 1 the first time and 0 for the same id again. The
// session and card inserted beside the note are still there afterwards.
TEST_F(NoteCommands, DeleteRepliesTheCountAndLeavesSessions) {
  const std::string id = insert(note_json(0, "gone"));
  testing::sql(pool(), "INSERT INTO study_sessions (title) VALUES ('from the note')");
  testing::sql(pool(),
               "INSERT INTO cards (session_id, title, learn_status) VALUES (1, 'Q', 'NotStarted')");

  // The id is spliced into raw argument text, which is passed as a C string instead of a Json
  // value.
  const std::string args = R"({"id":)" + id + "}";
  auto first = host_.call("note_delete", args.c_str());
  auto second = host_.call("note_delete", args.c_str());
  EXPECT_EQ(first.value, Json(1));
  EXPECT_EQ(second.value, Json(0));
  EXPECT_TRUE(first.ok && second.ok);
  EXPECT_TRUE(stored_notes().empty());
  EXPECT_EQ(testing::sql(pool(), "SELECT * FROM study_sessions").rows.size(), 1u);
  EXPECT_EQ(testing::sql(pool(), "SELECT * FROM cards").rows.size(), 1u);
}

TEST_F(NoteCommands, SelectListsNewestFirstAndTextsSurvive) {
  // With no notes, the reply is the text "[]" inside a JSON string, not an empty array.
  EXPECT_EQ(host_.call("note_select", "{}").value, Json("[]"));

  // Mixes a quote, a backslash, a line feed, a carriage return, a tab, multi-byte UTF-8 (including
  // a four-byte emoji), \x01 and a literal backslash-n. The escaping in the reply must bring all
  // of them back unchanged.
  const std::string awkward = "quote \" backslash \\ line\nfeed\r\ttab é 日本 😀 \x01 \\n";
  insert(note_json(0, "first"));
  insert(note_json(0, awkward, awkward));
  auto reply = host_.call("note_select", "{}");
  ASSERT_TRUE(reply.ok) << reply.value;
  // The page parses the text a second time.
  Json list = Json::parse(reply.value.get<std::string>());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["title"], awkward);
  EXPECT_EQ(list[0]["text"], awkward);
  EXPECT_EQ(list[1]["title"], "first");
  // Newest first means the higher id comes first.
  EXPECT_GT(list[0]["id"].get<int>(), list[1]["id"].get<int>());
  EXPECT_EQ(list[0]["favorite"], true);

  // Every note comes with its nine keys in field order.
  const std::string text = reply.value.get<std::string>();
  const char* keys[] = {
      "\"id\":",     "\"title\":",    "\"text\":",       "\"date\":",      "\"favorite\":",
      "\"labels\":", "\"language\":", "\"updated_at\":", "\"created_at\":"};
  // Each search resumes where the previous key was found, so the keys must appear in this order in
  // the text.
  std::size_t at = 0;
  for (const char* key : keys) {
    at = text.find(key, at);
    ASSERT_NE(at, std::string::npos) << key;
  }
}

// A row whose favorite is the text 'true' makes the whole select fail. rfind(prefix, 0) returning
// 0 means the reply starts with the step prefix followed by the decode error.
TEST_F(NoteCommands, DatabaseFailuresCarryTheStepPrefix) {
  testing::sql(pool(),
               "INSERT INTO note (title, text, date, favorite, language) "
               "VALUES ('odd', '', '', 'true', 'md')");
  auto select = host_.call("note_select", "{}");
  EXPECT_FALSE(select.ok);
  EXPECT_EQ(select.value.get<std::string>().rfind(
                "Failed to select note: error occurred while decoding column \"favorite\": "
                "mismatched types; ",
                0),
            0u)
      << select.value;

  // Each command's statement meets an I/O error.
  const std::tuple<const char*, const char*, std::string> failures[] = {
      {"note_insert", "INSERT INTO note", "Failed to save note: "},
      {"note_update", "UPDATE note", "Failed to save note: "},
      {"note_delete", "DELETE FROM note", "Failed to delete note: "},
      {"note_select", "SELECT * FROM note", "Failed to select note: "},
  };
  for (const auto& [command, statement, prefix] : failures) {
    // note_delete takes only an id, while the other commands take a note.
    InvokePayload args = std::string(command) == "note_delete" ? InvokePayload(Json{{"id", 1}})
                                                               : with_note(note_json(1, "x"));
    // The plan makes the named statement fail with code 10, which SQLite reports as disk I/O
    // error. It is declared inside the loop, so each command gets its own plan.
    testing::PlannedFaults io_error({{.sql = statement, .result_code = 10}});
    auto reply = host_.call(command, args);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value,
              Json(prefix + "error returned from database: (code: 10) disk I/O error"));
  }
}

// Each expected line is matched verbatim: a location tag, an expression and its value, with
// note_debug giving the printed form of the note.
TEST_F(NoteCommands, DebugPrintsGoToStandardError) {
  ::testing::internal::CaptureStderr();
  const std::string id = insert(note_json(0, "traced"));
  host_.call("note_delete", R"({"id":-1})");
  host_.call("note_select", "{}");
  const std::string printed = ::testing::internal::GetCapturedStderr();

  models::Note note = *models::note_from_json(note_json(0, "traced"));
  EXPECT_NE(printed.find("[src/crud/models/note:23:5] &note = " + models::note_debug(note) + "\n"),
            std::string::npos)
      << printed;
  // The insert prints the new id, and the delete prints the id it was asked for, -1 here, even
  // though no row has it.
  EXPECT_NE(printed.find("[src/crud/models/note:42:5] &note_id = " + id + "\n"), std::string::npos);
  EXPECT_NE(printed.find("[src/crud/models/note:75:5] &id = -1\n"), std::string::npos);
  EXPECT_NE(printed.find("[src/crud/models/note:89:5] \"Note select rs.\" = \"Note select rs.\"\n"),
            std::string::npos);
}

// A short note and one long enough to be traced beside its save: each command's lines come
// out whole and in order, and the text is stored as given.
TEST_F(NoteCommands, ShortAndLongNotesAreTracedBeforeTheNextLine) {
  // About 3 MB of text with quotes, tabs, a two-byte letter and backslashes, so the printed note
  // is large.
  std::string long_text;
  while (long_text.size() < 3'000'000) long_text += "a \"quoted\" line,\tcaf\xc3\xa9 \\ end\n";
  for (const std::string& text : {std::string("short"), long_text}) {
    SCOPED_TRACE(text.size());
    ::testing::internal::CaptureStderr();
    const std::string id = insert(note_json(0, "traced", text));
    const std::string inserted = ::testing::internal::GetCapturedStderr();
    const models::Note note = *models::note_from_json(note_json(0, "traced", text));
    // The captured output must be exactly the insert's two lines, in order, with nothing split or
    // placed between them.
    EXPECT_EQ(inserted, "[src/crud/models/note:23:5] &note = " + models::note_debug(note) +
                            "\n[src/crud/models/note:42:5] &note_id = " + id + "\n");

    const Json changed = note_json(std::stoi(id), "changed", text + "!");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(host_.call("note_update", with_note(changed)).ok);
    const std::string updated = ::testing::internal::GetCapturedStderr();
    // An update prints a single line, the note it was given.
    EXPECT_EQ(updated, "[src/crud/models/note:50:5] &note = " +
                           models::note_debug(*models::note_from_json(changed)) + "\n");
    const auto notes = stored_notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().text, text + "!");
    EXPECT_EQ(notes.back().title, "changed");
  }
}

// Eight updates and eight selects are all started before any reply is awaited, and every one must
// succeed. Which update runs last is not fixed, so only the "v" at the start of the stored title
// is checked.
TEST_F(NoteCommands, CallsInFlightAreAllAnswered) {
  const std::string id = insert(note_json(0, "v0"));
  std::vector<std::future<testing::CallReply>> replies;
  for (int i = 1; i <= 8; ++i) {
    std::string title = "v";
    title += std::to_string(i);
    replies.push_back(host_.start("note_update", with_note(note_json(std::stoi(id), title))));
    replies.push_back(host_.start("note_select", Json::object()));
  }
  for (auto& reply : replies) {
    auto answered = TestCommandHost::wait(std::move(reply));
    EXPECT_TRUE(answered.ok) << answered.value;
  }
  auto notes = stored_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title.substr(0, 1), "v");
}

// The same commands on a file whose writes fail below SQLite.
class NoteCommandsOnFailingFile : public testing::OnFaultyFiles, public NoteCommands {
 protected:
  // Opens a separate connection to the test's db.sqlite and describes each note as its title, the
  // text length and the first character of the text. For example, a note titled "kept" with text
  // "body" gives "kept 4b".
  std::vector<std::string> titles_and_texts_outside() {
    testing::DirectDatabase outside(testing::TestFolder::of_running_test() / "db.sqlite");
    std::vector<std::string> lines;
    for (const auto& row : outside.rows("SELECT title, text FROM note ORDER BY id")) {
      lines.push_back(row.at(0) + " " + std::to_string(row.at(1).size()) + row.at(1).substr(0, 1));
    }
    return lines;
  }
};

TEST_F(NoteCommandsOnFailingFile, AFullDiskHalfWayThroughASaveKeepsEveryEarlierSave) {
  // A text of many pages, so that the save writes many pages into the log.
  const std::string long_text(64 * 1024, 'x');
  // The insert of a 64 KiB text after clear() measures how many WAL writes one long save takes.
  testing::FaultyFiles& files = faulty_files;
  insert(note_json(0, "kept"));
  files.clear();
  const std::string measured = insert(note_json(0, "long", long_text));
  const std::uint64_t writes = files.seen(testing::FileKind::wal, testing::FileOperation::write);
  // More than eight writes are required, so that half the count falls well inside the save.
  ASSERT_GT(writes, 8u);

  const std::string full =
      "Failed to save note: error returned from database: (code: 13) database or disk is full";
  Json changed = note_json(std::stoi(measured), "changed", std::string(64 * 1024, 'y'));
  const std::pair<const char*, InvokePayload> saves[] = {
      {"note_insert", with_note(note_json(0, "lost", long_text))},
      {"note_update", with_note(changed)},
  };
  for (const auto& [command, args] : saves) {
    // SQLITE_FULL is planned for a WAL write, with writes / 2 taken from the measured save, so the
    // disk fills part-way through this save.
    files.plan({testing::FileKind::wal, testing::FileOperation::write, SQLITE_FULL, writes / 2});
    auto reply = host_.call(command, args);
    // Exactly one hit confirms the planned fault actually fired during this command.
    EXPECT_EQ(files.hits(), 1u) << command;
    files.clear();
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_EQ(reply.value, Json(full)) << command;
    // After each failed save, an outside connection still sees just the two earlier notes. The
    // failed insert added no row, and the failed update left the long note as it was.
    EXPECT_EQ(titles_and_texts_outside(), (std::vector<std::string>{"kept 4b", "long 65536x"}))
        << command;
  }

  // The next save goes through.
  auto updated = host_.call("note_update", with_note(changed));
  EXPECT_TRUE(updated.ok) << updated.value;
  EXPECT_EQ(titles_and_texts_outside(), (std::vector<std::string>{"kept 4b", "changed 65536y"}));
}

TEST_F(NoteCommandsOnFailingFile, AReadErrorFailsTheSelectAndTheNextOneReadsAgain) {
  // One note is stored before the outside connection changes it.
  insert(note_json(0, "before"));
  {
    // Another writer changes the note and moves every page into the database file, so that
    // the command's connection reads them from there again.
    testing::DirectDatabase outside(testing::TestFolder::of_running_test() / "db.sqlite");
    outside.exec("UPDATE note SET title = 'after'");
    outside.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  // SQLITE_IOERR_READ is an extended code built on code 10, and it appears as 266 in the reply.
  faulty_files.plan({testing::FileKind::database, testing::FileOperation::read, SQLITE_IOERR_READ});
  auto failed = host_.call("note_select", "{}");
  EXPECT_EQ(faulty_files.hits(), 1u);
  faulty_files.clear();
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(
      failed.value,
      Json("Failed to select note: error returned from database: (code: 266) disk I/O error"));

  // This select meets no fault, and it reads the title the other connection wrote.
  auto selected = host_.call("note_select", "{}");
  ASSERT_TRUE(selected.ok) << selected.value;
  Json list = Json::parse(selected.value.get<std::string>());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["title"], "after");
}

}  // namespace
}  // namespace ornifen::commands
