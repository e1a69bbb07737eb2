/*
 * Checks the migration runner against a temporary SQLite file, using the embedded scripts and
 * hand-made variants of them. Each test builds its pool lazily through the fixture, runs the
 * migrations and then inspects the file through a separate direct connection. The tests cover a
 * new file, a repeated run and a partial run, tampered records in `_ornifen_migrations`, a failing
 * script, a file made without the runner, and foreign key enforcement. Expected checksums are
 * recomputed from the script files in the source tree, so the recorded rows are compared against
 * the SHA-384 of the exact bytes on disk.
 */
#include "database/migrations.h"

#include "direct_database.h"
#include "platform/digest.h"
#include "test_database.h"

namespace ornifen::database {
namespace {

using testing::connect_pool;
using testing::DirectDatabase;
using testing::read_file;
using testing::run_sync;
using testing::TestFolder;

// Scripts are read from the source tree, not from the build output, so the embedded copies are
// compared against what is checked in.
const std::filesystem::path kMigrationsFolder =
    std::filesystem::path(ORNIFEN_SOURCE_DIR) / "migrations";
const std::string kFirstFile = "20240813213139_create_tables.sql";
const std::string kSecondFile = "20240827124551_add_session_model_update_card_model.sql";

// Hex digits are upper case so the output can be compared with SQLite's `hex()` output from
// `records()`. For example, byte 0xAB gives `c >> 4` = 10, which is 'A', and `c & 15` = 11, which
// is 'B'.
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// On a digest failure this records a non-fatal test failure and returns an empty vector, so the
// caller's comparison fails instead of crashing. On success the vector holds the 48 SHA-384 bytes.
std::vector<std::uint8_t> sha384(std::string_view bytes) {
  const auto digest = platform::sha384(bytes);
  EXPECT_TRUE(digest.ok()) << digest.error().text;
  if (!digest) return {};
  return {digest->begin(), digest->end()};
}

// Produces the text that `hex(checksum)` should return for a correctly recorded migration of this
// script file.
std::string sha384_hex_of_file(const std::string& name) {
  const std::vector<std::uint8_t> digest = sha384(read_file(kMigrationsFolder / name));
  return hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// Expected text of the second seeded note, with CR LF line ends like the scripts it comes from.
const std::string kSampleNote =
    "#Sample Markdown Note with Cards\r\n"
    "\r\n"
    "Card definition below\r\n"
    "\r\n"
    "```toml\r\n"
    "[[card]]\r\n"
    "title = \"What is a flash card?\"\r\n"
    "hint = \"A card with two sides\"\r\n"
    "description = \"A flash card holds a question on its front and the answer on its back.\"\r\n"
    "example = \"The front asks for the capital of France and the back says Paris.\"\r\n"
    "[[card]]\r\n"
    "title = \"Why does spaced repetition work?\"\r\n"
    "hint = \"Think of the forgetting curve\"\r\n"
    "description = \"Reviewing a card just before it would be forgotten makes the memory last "
    "longer.\"\r\n"
    "example = \"A card answered well comes back after days instead of minutes.\"\r\n"
    "```\r\n"
    "\r\n"
    "You can declare more card blocks\r\n";

// The pool is opened only on the first `pool()` call. Tests that write a raw file first can
// therefore create it before any pool connection exists.
class Migrations : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder_.path() / "db.sqlite"; }
  DatabasePool& pool() {
    if (!pool_) pool_ = connect_pool(file());
    return *pool_;
  }
  // Runs without an explicit list. The tests below expect this to apply both embedded scripts in
  // version order.
  Result<void> migrate() { return run_sync(run_migrations(pool())); }
  Result<void> migrate(std::span<const Migration> list) {
    return run_sync(run_migrations(pool(), list));
  }

  // `execution_time >= 0` turns the timing into a 1 or 0, so rows can be compared exactly. `hex()`
  // makes the checksum blob comparable as text.
  std::vector<std::vector<std::string>> records(DirectDatabase& db) {
    return db.rows(
        "SELECT version, description, success, hex(checksum), execution_time >= 0 "
        "FROM _ornifen_migrations ORDER BY version");
  }

  TestFolder folder_;
  std::optional<DatabasePool> pool_;
};

// The description seen here is the file name's part after the version, with underscores turned
// into spaces.
TEST_F(Migrations, ScriptsAreEmbeddedByteForByte) {
  const auto& embedded = embedded_migrations();
  ASSERT_EQ(embedded.size(), 2u);
  EXPECT_EQ(embedded[0].version, 20240813213139);
  EXPECT_EQ(embedded[0].description, "create tables");
  EXPECT_EQ(embedded[0].sql, read_file(kMigrationsFolder / kFirstFile));
  EXPECT_EQ(embedded[1].version, 20240827124551);
  EXPECT_EQ(embedded[1].description, "add session model update card model");
  EXPECT_EQ(embedded[1].sql, read_file(kMigrationsFolder / kSecondFile));
  // Fixing the size catches any extra or missing byte, such as a trailing line end, that a content
  // comparison against a re-read file might also carry.
  EXPECT_EQ(embedded[1].sql.size(), 728u);
  for (const auto& migration : embedded) {
    // Every line end is CR LF; the first script ends with one, the second does not.
    for (std::size_t i = 0; i < migration.sql.size(); ++i) {
      if (migration.sql[i] == '\n') {
        EXPECT_EQ(migration.sql[i - 1], '\r') << migration.version;
      }
    }
  }
  EXPECT_EQ(embedded[0].sql.substr(embedded[0].sql.size() - 2), "\r\n");
  EXPECT_NE(embedded[1].sql.back(), '\n');
}

// A fresh file must get one successful record per script, with checksums equal to the hash of the
// script file. It must also get the seed notes and the connection settings.
TEST_F(Migrations, NewDatabaseGetsSchemaSeedsAndRecords) {
  ASSERT_TRUE(migrate().ok());
  DirectDatabase db(file());
  EXPECT_EQ(records(db),
            (std::vector<std::vector<std::string>>{
                {"20240813213139", "create tables", "1", sha384_hex_of_file(kFirstFile), "1"},
                {"20240827124551", "add session model update card model", "1",
                 sha384_hex_of_file(kSecondFile), "1"}}));
  // The first note's text holds two literal backslashes followed by `n`, not a line break, exactly
  // as the script stores it.
  EXPECT_EQ(
      db.rows("SELECT id, title, text, date, favorite, labels, language, updated_at, "
              "created_at FROM note ORDER BY id"),
      (std::vector<std::vector<std::string>>{
          {"1", "TODO", "# TODO \\\\n Remember to buy milk", "2023-10-20T15:00:00", "1", "",
           "markdown", "2024-08-29 13:51:26", "2024-08-29 13:51:26"},
          {"2", "New Note @ Aug 29, 2024, 10:51:40 AM", kSampleNote, "2024-08-29T13:51:40.931Z",
           "0", "", "markdown", "2024-08-29T13:51:40.931Z", "2024-08-29T13:51:40.931Z"}}));
  EXPECT_EQ(db.value("SELECT count(*) FROM study_sessions"), "0");
  EXPECT_EQ(db.value("SELECT count(*) FROM cards"), "0");
  // auto_vacuum 2 is SQLite's incremental mode. Together with WAL, this shows the settings
  // persisted in the file itself, since they are read back through a separate connection.
  EXPECT_EQ(db.value("PRAGMA auto_vacuum"), "2");
  EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
}

// A second run must not rewrite records, including their execution times. It must not re-run
// scripts either, which would reseed or overwrite the edited note.
TEST_F(Migrations, ALaterRunChangesNothing) {
  ASSERT_TRUE(migrate().ok());
  DirectDatabase db(file());
  db.exec("UPDATE note SET title = 'kept' WHERE id = 1");
  auto before = db.rows("SELECT * FROM _ornifen_migrations");
  ASSERT_TRUE(migrate().ok());
  EXPECT_EQ(db.rows("SELECT * FROM _ornifen_migrations"), before);
  EXPECT_EQ(db.value("SELECT title FROM note WHERE id = 1"), "kept");
  EXPECT_EQ(db.value("SELECT count(*) FROM note"), "2");
}

// Applying only the first script, then the full list, must run only the second. Both seed notes
// precede "mine" in id order, so the first script alone seeded them, and the later run added no
// more.
TEST_F(Migrations, OnlyTheMissingMigrationIsApplied) {
  const auto& embedded = embedded_migrations();
  ASSERT_TRUE(migrate(std::span(embedded).first(1)).ok());
  DirectDatabase db(file());
  db.exec("INSERT INTO note (title, text, date, language) VALUES ('mine', 'x', 'd', 'markdown')");
  ASSERT_TRUE(migrate().ok());
  EXPECT_EQ(db.value("SELECT count(*) FROM _ornifen_migrations"), "2");
  EXPECT_EQ(db.value("SELECT group_concat(title, '|') FROM note ORDER BY id"),
            "TODO|New Note @ Aug 29, 2024, 10:51:40 AM|mine");
  EXPECT_EQ(db.value("SELECT count(*) FROM study_sessions"), "0");
}

// One way of damaging the records. `expected` is the exact error text the next run must return.
struct TamperCase {
  const char* name;
  const char* tamper;  // run on a fully migrated database
  const char* expected;
  // Lets gtest print the case by its name instead of dumping the struct's bytes.
  friend void PrintTo(const TamperCase& c, std::ostream* out) { *out << c.name; }
};

class TamperedRecords : public Migrations, public ::testing::WithParamInterface<TamperCase> {};

// The direct connection is closed at the end of its scope, so the damaged records are committed
// before the runner reads them.
TEST_P(TamperedRecords, RefuseToStart) {
  ASSERT_TRUE(migrate().ok());
  {
    DirectDatabase db(file());
    db.exec(GetParam().tamper);
  }
  auto result = migrate();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text, GetParam().expected);
}

// The cases check, in order: a changed checksum found while a later migration is still pending; a
// checksum shorter than 48 bytes; a record with no matching script; and, when a row is
// unsuccessful and another is unknown, that the partial application is reported first.
INSTANTIATE_TEST_SUITE_P(
    Migrations, TamperedRecords,
    ::testing::Values(
        TamperCase{"modified_while_a_later_one_is_pending",
                   "UPDATE _ornifen_migrations SET checksum = zeroblob(48) WHERE version = "
                   "20240813213139; DELETE FROM _ornifen_migrations WHERE version = "
                   "20240827124551;",
                   "migration 20240813213139 was previously applied but has been modified"},
        TamperCase{"checksum_of_another_length",
                   "UPDATE _ornifen_migrations SET checksum = substr(checksum, 1, 47) WHERE "
                   "version = 20240827124551;",
                   "migration 20240827124551 was previously applied but has been modified"},
        TamperCase{"missing",
                   "INSERT INTO _ornifen_migrations (version, description, success, checksum, "
                   "execution_time) VALUES (20990101000000, 'later', TRUE, x'00', 1);",
                   "migration 20990101000000 was previously applied but is missing in the "
                   "resolved migrations"},
        TamperCase{"partially_applied_is_checked_first",
                   "UPDATE _ornifen_migrations SET success = FALSE, checksum = x'00';"
                   "INSERT INTO _ornifen_migrations (version, description, success, checksum, "
                   "execution_time) VALUES (20990101000000, 'later', TRUE, x'00', 1);",
                   "migration 20240813213139 is partially applied; fix and remove row from "
                   "`_ornifen_migrations` table"}),
    [](const auto& info) { return std::string(info.param.name); });

// The broken script creates a table before the statement that fails. Finding no `extra` table
// afterwards shows the whole script was undone, and its record was never written.
TEST_F(Migrations, AFailingScriptLeavesNothingOfItsMigration) {
  std::vector<Migration> list = embedded_migrations();
  std::string broken = "CREATE TABLE extra (x);\r\nINSERT INTO nowhere VALUES (1);\r\n";
  // The checksum is the real digest of the script, so any failure comes from executing it, not
  // from checksum validation.
  list.push_back({20990101000000, "broken", broken, sha384(broken), {}});
  auto result = migrate(list);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().text,
            "while executing migration 20990101000000: error returned from database: (code: 1) "
            "no such table: nowhere");
  DirectDatabase db(file());
  EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master WHERE name = 'extra'"), "0");
  // Earlier migrations in the same list stay recorded; only the failing one is left out.
  EXPECT_EQ(db.value("SELECT group_concat(version) FROM _ornifen_migrations"),
            "20240813213139,20240827124551");
  // The connection went back to the pool outside any transaction.
  Statement insert{"INSERT INTO study_sessions (title) VALUES ('after')", {}};
  // This insert succeeds and is visible to another connection. That would not happen if the pooled
  // connection were still inside the aborted migration's transaction.
  EXPECT_TRUE(run_sync(pool().execute(std::move(insert))).ok());
  EXPECT_EQ(db.value("SELECT count(*) FROM study_sessions"), "1");
}

// Files that hold the tables but no record of migrations under our table name.
struct AdoptionCase {
  // Used both as the test name suffix and in printed failures.
  const char* name;
  // Whether the raw file also gets the second script's tables and a row in each.
  bool with_session_tables;
  friend void PrintTo(const AdoptionCase& c, std::ostream* out) { *out << c.name; }
};

class UnrecordedDatabase : public Migrations, public ::testing::WithParamInterface<AdoptionCase> {};

// The raw file is written before the fixture's pool is first used, so the runner meets a file that
// has tables but no migration records.
TEST_P(UnrecordedDatabase, KeepsItsNotesAndIsRecorded) {
  {
    // A raw SQLite file, made without the pool or the runner.
    bool sessions = GetParam().with_session_tables;
    // Every embedded script is plain SQL, so `sqlite3_exec` can run it directly.
    std::string sql = embedded_migrations()[0].sql;
    // The second script has no final line end, so a semicolon separates it from the statements
    // appended next.
    if (sessions) sql += embedded_migrations()[1].sql + ";";
    // Removing the seeds and adding one note gives a marker. If the runner re-ran the first
    // script, seed notes would reappear next to "mine".
    sql +=
        "DELETE FROM note;"
        "INSERT INTO note (title, text, date, language) VALUES ('mine', 'x', 'd', 'markdown');";
    if (sessions) {
      sql +=
          "INSERT INTO study_sessions (title) VALUES ('s');"
          "INSERT INTO cards (session_id, title) VALUES (1, 'c');";
    }
    // A plain SQLite connection is used so that neither the pool's settings nor the runner touch
    // the file at this stage.
    sqlite3* db = nullptr;
    sqlite3_open(testing::utf8_path(file()).c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_TRUE(migrate().ok());
  DirectDatabase db(file());
  // "mine" keeps id 3 after the seeds with ids 1 and 2 were deleted. This is the only note, so
  // nothing was reseeded.
  EXPECT_EQ(db.rows("SELECT id, title FROM note"),
            (std::vector<std::vector<std::string>>{{"3", "mine"}}));
  EXPECT_EQ(records(db),
            (std::vector<std::vector<std::string>>{
                {"20240813213139", "create tables", "1", sha384_hex_of_file(kFirstFile), "1"},
                {"20240827124551", "add session model update card model", "1",
                 sha384_hex_of_file(kSecondFile), "1"}}));
  // The session and card counts must also succeed in the notes-only case, so after migration the
  // tables exist there as well, left empty.
  std::string sessions = GetParam().with_session_tables ? "1" : "0";
  EXPECT_EQ(db.value("SELECT count(*) FROM study_sessions"), sessions);
  EXPECT_EQ(db.value("SELECT count(*) FROM cards"), sessions);
  // Once recorded, a further run must behave as on any migrated file and leave the notes alone.
  ASSERT_TRUE(migrate().ok());  // and from then on it is an ordinary database
  EXPECT_EQ(db.value("SELECT count(*) FROM note"), "1");
}

INSTANTIATE_TEST_SUITE_P(Migrations, UnrecordedDatabase,
                         ::testing::Values(AdoptionCase{"notes_sessions_and_cards", true},
                                           AdoptionCase{"notes_only", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each statement runs through the pool, so this shows that pooled connections enforce foreign
// keys, not only the migration connection.
TEST_F(Migrations, ForeignKeysAreEnforced) {
  ASSERT_TRUE(migrate().ok());
  // The lambda takes the pool by value, so the coroutine owns its own handle for as long as it
  // runs.
  auto texts = run_sync([](DatabasePool pool) -> asio::awaitable<std::vector<std::string>> {
    std::vector<std::string> seen;
    auto step = [&](std::string sql) -> asio::awaitable<void> {
      Statement statement{std::move(sql), {}};
      auto result = co_await pool.execute(std::move(statement));
      // Failures are stored by their text, so the expected list below can mix successes and
      // errors.
      seen.push_back(result ? "ok " + std::to_string(result->rows_affected) : result.error().text);
    };
    co_await step("INSERT INTO study_sessions (title) VALUES ('with cards')");
    co_await step("INSERT INTO study_sessions (title) VALUES ('empty')");
    co_await step("INSERT INTO cards (session_id, title) VALUES (1, 'c')");
    co_await step("INSERT INTO cards (session_id, title) VALUES (99, 'orphan')");
    co_await step("DELETE FROM study_sessions WHERE id = 1");
    co_await step("DELETE FROM study_sessions WHERE id = 2");
    co_return seen;
  }(pool()));
  const std::string fk = "error returned from database: (code: 787) FOREIGN KEY constraint failed";
  // The orphan card and the deletion of a session that still has a card both fail. Deleting the
  // empty session succeeds, so there is no cascading delete.
  EXPECT_EQ(texts, (std::vector<std::string>{"ok 1", "ok 1", "ok 1", fk, fk, "ok 1"}));
  DirectDatabase db(file());
  EXPECT_EQ(db.value("SELECT group_concat(title) FROM study_sessions"), "with cards");
  EXPECT_EQ(db.value("SELECT count(*) FROM cards"), "1");
}

}  // namespace
}  // namespace ornifen::database
