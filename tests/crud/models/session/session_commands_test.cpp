// session_select, session_delete and create_study_session on a real database file.
#include "crud/models/session/session_commands.h"

#include <gtest/gtest.h>

#include <regex>

#include "direct_database.h"
#include "faulty_files.h"
#include "session_store.h"

namespace ornifen::models {
namespace {

using testing_support::run_sync;

// Adds direct row inserts and a quiet way to run create_study_session on top of the shared store
// fixture; every test gets its own fresh, migrated database.
class SessionCommands : public testing_support::SessionStore {
 protected:
  // Only the title is set, so the other columns take the table's defaults, which the select test
  // expects as session_count 0 and bag_size 3. Returns the new row's id for linking cards.
  std::int64_t insert_session(const std::string& title) {
    return sql("INSERT INTO study_sessions (title) VALUES (?)", {database::sql_text(title)})
        .last_insert_rowid;
  }
  // Cards get the NotStarted status. The session id is passed as given, so the caller must have
  // inserted that session first.
  void insert_card(std::int64_t session_id, const std::string& title) {
    sql("INSERT INTO cards (session_id, title, learn_status) VALUES (?, ?, 'NotStarted')",
        {database::sql_integer(session_id), database::sql_text(title)});
  }
  // Captures stdout and stderr so the extraction's progress lines stay out of the test log. Stderr
  // is dropped, and stdout goes to `out` only when one is given. The result is true when a session
  // was stored and false when the note held no cards.
  Result<bool> create(std::int32_t note_id, std::string* out = nullptr) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto created = run_sync(create_study_session(pool(), note_id));
    std::string printed = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    if (out != nullptr) *out = printed;
    return created;
  }
  // The table name is pasted into the SQL, so pass only fixed names. The single count(*) value
  // comes back as the first row's text.
  std::size_t count(const std::string& table) {
    return std::stoul(rows("SELECT count(*) FROM " + table).at(0));
  }
};

// Card B has an empty hint and example; the create test expects them stored as empty text, so its
// row reads "B||db||".
const std::string kThreeCardNote =
    "# Week 1\n\n```toml\n"
    "[[card]]\ntitle = \"A\"\nhint = \"ha\"\ndescription = \"da\"\nexample = \"ea\"\n"
    "[[card]]\ntitle = \"B\"\nhint = \"\"\ndescription = \"db\"\nexample = \"\"\n"
    "[[card]]\ntitle = \"C\"\nhint = \"hc\"\ndescription = \"dc\"\nexample = \"ec\"\n"
    "```\n";

TEST_F(SessionCommands, SelectListsSessionsNewestFirstWithoutCards) {
  // Removes the seeded notes, then checks that an empty session table lists as "[]".
  sql("DELETE FROM note");
  auto empty = run_sync(session_select(pool()));
  ASSERT_TRUE(empty.ok()) << empty.error().text;
  EXPECT_EQ(*empty, "[]");

  const auto first = insert_session("first");
  insert_card(first, "card");
  const auto second = insert_session("second \"quoted\"");
  // The update has no WHERE clause, so both sessions share the same timestamps and the JSON is
  // predictable. The session inserted later is still expected first.
  sql("UPDATE study_sessions SET created_at = '2024-09-01 08:00:00', latest_run = "
      "'2024-09-02 09:00:00'");
  auto listed = run_sync(session_select(pool()));
  ASSERT_TRUE(listed.ok()) << listed.error().text;
  // The title's quotes come back escaped as \". "cards" and "cards_bag" stay empty even though the
  // first session has a card.
  EXPECT_EQ(*listed, "[{\"id\":" + std::to_string(second) +
                         ",\"title\":\"second \\\"quoted\\\"\",\"session_count\":0,\"bag_size\":3,"
                         "\"created_at\":\"2024-09-01 08:00:00\",\"latest_run\":\"2024-09-02 "
                         "09:00:00\",\"cards\":[],\"cards_bag\":[]},"
                         "{\"id\":" +
                         std::to_string(first) +
                         ",\"title\":\"first\",\"session_count\":0,\"bag_size\":3,"
                         "\"created_at\":\"2024-09-01 08:00:00\",\"latest_run\":\"2024-09-02 "
                         "09:00:00\",\"cards\":[],\"cards_bag\":[]}]");
}

TEST_F(SessionCommands, SelectFailsWithThePrefixOnAnUnreadableRow) {
  // 1.5 is stored as a real, which the integer bag_size column cannot decode. `rfind(prefix, 0) ==
  // 0` is a starts-with check on the error text.
  sql("INSERT INTO study_sessions (title, bag_size) VALUES ('x', 1.5)");
  auto listed = run_sync(session_select(pool()));
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error().text.rfind(
                "Failed to fetch sessions: error occurred while decoding column \"bag_size\": "
                "mismatched types; ",
                0),
            0u)
      << listed.error().text;
}

TEST_F(SessionCommands, DeleteRemovesTheSessionWithItsCardsOnly) {
  const auto doomed = insert_session("doomed");
  insert_card(doomed, "a");
  insert_card(doomed, "b");
  const auto kept = insert_session("kept");
  insert_card(kept, "c");
  const auto empty = insert_session("empty");

  auto deleted = run_sync(session_delete(pool(), doomed));
  ASSERT_TRUE(deleted.ok()) << deleted.error().text;
  // The count is of deleted sessions; the doomed session's two cards go too, but they are not
  // counted.
  EXPECT_EQ(*deleted, 1u);
  EXPECT_EQ(rows("SELECT title FROM study_sessions ORDER BY id"),
            (std::vector<std::string>{"kept", "empty"}));
  EXPECT_EQ(rows("SELECT title FROM cards ORDER BY id"), (std::vector<std::string>{"c"}));

  auto without_cards = run_sync(session_delete(pool(), empty));
  ASSERT_TRUE(without_cards.ok()) << without_cards.error().text;
  EXPECT_EQ(*without_cards, 1u);

  // 3000000000 lies beyond the int32 range, so the id is passed as a 64-bit value. A missing
  // session gives 0 rather than an error.
  auto unknown = run_sync(session_delete(pool(), 3000000000));
  ASSERT_TRUE(unknown.ok()) << unknown.error().text;
  EXPECT_EQ(*unknown, 0u);
  EXPECT_EQ(rows("SELECT title FROM study_sessions"), (std::vector<std::string>{"kept"}));
}

TEST_F(SessionCommands, DeleteIsAllOrNothing) {
  const auto session = insert_session("guarded");
  insert_card(session, "a");
  {
    // The cards are deleted when the session's delete finds the disk full.
    testing::PlannedFaults disk_full({{.sql = "DELETE FROM study_sessions", .result_code = 13}});
    // The fault stays planned only inside this scope. The card delete has already run when the
    // session delete fails with code 13, so equal counts afterwards show it was rolled back.
    auto deleted = run_sync(session_delete(pool(), session));
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error().text,
              "Failed to delete sessions: error returned from database: (code: 13) database or "
              "disk is full");
  }
  EXPECT_EQ(count("study_sessions"), 1u);
  EXPECT_EQ(count("cards"), 1u);
  // The connection went back to the pool without an open transaction.
  auto retried = run_sync(session_delete(pool(), session));
  ASSERT_TRUE(retried.ok()) << retried.error().text;
  EXPECT_EQ(*retried, 1u);
}

TEST_F(SessionCommands, CreateStoresTheSessionAndItsCardsInOrder) {
  const auto note = insert_note("Week 1", kThreeCardNote);
  // This format matches the timestamp in the session title. Being fixed-width, it lets the title
  // be bracketed by plain string comparison between before and after.
  const auto before = rows("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now')").at(0);
  auto created = create(static_cast<std::int32_t>(note));
  const auto after = rows("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now')").at(0);
  ASSERT_TRUE(created.ok()) << created.error().text;
  EXPECT_TRUE(*created);

  auto sessions = rows(
      "SELECT id, title, session_count, bag_size, created_at = latest_run FROM "
      "study_sessions");
  ASSERT_EQ(sessions.size(), 1u);
  std::smatch match;
  ASSERT_TRUE(
      std::regex_match(sessions[0], match,
                       std::regex(R"((\d+)\|Week 1 - (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\|0\|3\|1)")))
      << sessions[0];
  EXPECT_GE(match[2].str(), before);
  EXPECT_LE(match[2].str(), after);
  const std::string id = match[1].str();
  EXPECT_EQ(rows("SELECT session_id, title, hint, description, example, learn_status, "
                 "session_count FROM cards ORDER BY id"),
            (std::vector<std::string>{id + "|A|ha|da|ea|NotStarted|0", id + "|B||db||NotStarted|0",
                                      id + "|C|hc|dc|ec|NotStarted|0"}));
}

TEST_F(SessionCommands, CreateFromTheSeededSampleNoteGivesTwoCards) {
  // Note 2 comes from the fresh database's seed data; its title is the prefix expected below, and
  // its text holds two cards.
  auto created = create(2);
  ASSERT_TRUE(created.ok()) << created.error().text;
  EXPECT_TRUE(*created);
  EXPECT_EQ(rows("SELECT title FROM study_sessions")
                .at(0)
                .rfind("New Note @ Aug 29, 2024, 10:51:40 AM - ", 0),
            0u);
  EXPECT_EQ(count("cards"), 2u);
}

TEST_F(SessionCommands, CreateWithAnEmptyTitleStartsWithTheSeparator) {
  const auto note = insert_note("", kThreeCardNote);
  ASSERT_TRUE(create(static_cast<std::int32_t>(note)).ok());
  // An empty note title leaves the session title beginning with the separator.
  EXPECT_EQ(rows("SELECT title FROM study_sessions").at(0).rfind(" - ", 0), 0u);
}

TEST_F(SessionCommands, CreateFromANoteWithoutCardsStoresNothing) {
  const auto note = insert_note("Plain", "# Nothing\n\n```js\nlet a = 1;\n```\n");
  std::string out;
  auto created = create(static_cast<std::int32_t>(note), &out);
  ASSERT_TRUE(created.ok()) << created.error().text;
  EXPECT_FALSE(*created);
  // A non-TOML fence still prints a "block ended" line with empty content. No card is found, so
  // create returns false and prints the last line.
  EXPECT_EQ(out,
            "Starting Markdown parsing...\n"
            "TOML block ended, accumulated content: \n"
            "Markdown parsing complete, found 0 cards.\n"
            "No cards found. Session not created.\n");
  EXPECT_EQ(count("study_sessions"), 0u);
  EXPECT_EQ(count("cards"), 0u);
}

TEST_F(SessionCommands, CreateFailuresStoreNothing) {
  std::string out;
  // Note 999 does not exist, so the fetch fails before any parsing and nothing is printed.
  auto unknown = create(999, &out);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().text,
            "Failed to fetch note: no rows returned by a query that expected to return at least "
            "one row");
  EXPECT_EQ(out, "");

  // "[card]" is a table where an array of tables is expected, so TOML parsing fails and nothing is
  // inserted.
  const auto note = insert_note("Broken", "```toml\n[card]\ntitle = \"a\"\n```\n");
  auto broken = create(static_cast<std::int32_t>(note));
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().text,
            "Failed to parse TOML: TOML parse error at line 1, column 1\n  |\n1 | [card]\n  | "
            "^^^^^^\ninvalid type: map, expected a sequence\n");
  EXPECT_EQ(count("study_sessions"), 0u);
  EXPECT_EQ(count("cards"), 0u);
}

TEST_F(SessionCommands, CreateStoresNothingWhenACardFails) {
  const auto note = insert_note("Week 1", kThreeCardNote);
  std::string out;
  {
    // The session and the cards A and B are inserted when card C meets an I/O error.
    testing::PlannedFaults io_error({{.sql = "INSERT INTO cards", .result_code = 10, .nth = 3}});
    auto created = create(static_cast<std::int32_t>(note), &out);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().text,
              "Failed to save card: error returned from database: (code: 10) disk I/O error");
  }
  EXPECT_EQ(count("study_sessions"), 0u);
  EXPECT_EQ(count("cards"), 0u);
  // The extraction's lines stay written.
  EXPECT_NE(out.find("Markdown parsing complete, found 3 cards.\n"), std::string::npos) << out;

  // The connection went back to the pool without an open transaction.
  auto retried = create(static_cast<std::int32_t>(note));
  ASSERT_TRUE(retried.ok()) << retried.error().text;
  EXPECT_EQ(count("study_sessions"), 1u);
  EXPECT_EQ(rows("SELECT title FROM cards ORDER BY id"), (std::vector<std::string>{"A", "B", "C"}));
}

// The same commands on a file whose syncs and writes fail below SQLite.
class SessionCommandsOnFailingFile : public SessionCommands {
 protected:
  testing::FaultyFiles files_;  // in place before the fixture's set-up makes the pool
};

TEST_F(SessionCommandsOnFailingFile, ASyncThatFailsAtTheCommitStoresNothingOfTheSession) {
  const auto note = insert_note("Week 1", kThreeCardNote);
  auto first = create(static_cast<std::int32_t>(note));
  ASSERT_TRUE(first.ok()) << first.error().text;

  // The WAL file's fsync fails with SQLITE_IOERR_FSYNC, which is reported as the extended code
  // 1034. hits() confirms the fault fired exactly once, and clear() removes it before anything
  // else touches the file.
  files_.plan({testing::FileKind::wal, testing::FileOperation::sync, SQLITE_IOERR_FSYNC});
  auto failed = create(static_cast<std::int32_t>(note));
  EXPECT_EQ(files_.hits(), 1u);
  files_.clear();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text,
            "Failed to create study session: error returned from database: (code: 1034) disk I/O "
            "error");
  // This second connection reads the file without the pool, so it sees only what reached the disk:
  // the first create's session and its three cards.
  testing::DirectDatabase outside(testing::TestFolder::of_running_test() / "db.sqlite");
  EXPECT_EQ(outside.value("SELECT count(*) FROM study_sessions"), "1");
  EXPECT_EQ(outside.value("SELECT count(*) FROM cards"), "3");

  // The create after the fault succeeds and the integrity check passes, so the failed commit left
  // the file usable.
  auto again = create(static_cast<std::int32_t>(note));
  ASSERT_TRUE(again.ok()) << again.error().text;
  EXPECT_EQ(count("study_sessions"), 2u);
  EXPECT_EQ(count("cards"), 6u);
  EXPECT_EQ(outside.value("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace ornifen::models
