/*
 * Builds the benchmark's data sets. make_empty_database runs the program's own database set-up on
 * a one-thread asio pool and then empties the note table; the add_* functions then open the SQLite
 * file that set-up made and fill it directly with generated notes, study sessions and cards, using
 * one transaction wherever many rows go in. The *_text builders make note bodies of a requested
 * size or card count, for stored rows and for in-memory cases alike. database_file links the two
 * halves: every writer opens the file under the data folder and the bundle identifier, so
 * make_empty_database must run first on a folder.
 */
#include "data_sets.h"

#include <sqlite3.h>

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <stdexcept>

#include "config/app_config.h"
#include "database/setup.h"

namespace ornifen::bench {
namespace {

// Owns one SQLite handle and turns each failing open, exec, prepare or step into a runtime_error
// carrying SQLite's message; statements from prepare are finalized by the caller.
class Connection {
 public:
  explicit Connection(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) fail("open");
    // Foreign-key enforcement is per connection in SQLite and off by default, so it is turned on
    // here for every insert these helpers make.
    run("PRAGMA foreign_keys = ON");
  }
  ~Connection() { sqlite3_close(db_); }
  void run(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) fail(sql);
    return statement;
  }
  // Only for statements that return no rows; the reset lets the caller's loop rebind and step the
  // same prepared insert again.
  void step_done(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) fail("step");
    sqlite3_reset(statement);
  }
  // Narrows SQLite's 64-bit rowid to int, which the ids of these data sets fit in.
  int last_id() const { return static_cast<int>(sqlite3_last_insert_rowid(db_)); }
  [[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("bench data: ") + what + ": " + sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_ = nullptr;
};

void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which the callers need: they pass temporaries
  // such as "Note " + std::to_string(i) that are gone before the step.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

const std::string paragraph =
    "Remember the \"quoted\" words,\tthe tabs and the caf\xc3\xa9 on the corner; a line "
    "that holds a back\\slash and ends here.\n";

// Whole paragraphs are appended until the text reaches 960 bytes, so each note ends somewhat past
// that before its closing task line.
std::string plain_note_text(int number) {
  std::string text = "# Note " + std::to_string(number) + "\n\n";
  while (text.size() < 960) text += paragraph;
  text += "\n- [ ] done\n";
  return text;
}

}  // namespace

std::filesystem::path database_file(const std::filesystem::path& data_folder) {
  return data_folder / config::app_config().bundle_identifier / "db.sqlite";
}

void make_empty_database(const std::filesystem::path& data_folder) {
  std::filesystem::remove_all(data_folder);
  std::filesystem::create_directories(data_folder);
  // set_up_database is a coroutine, so it is spawned on a one-thread pool; get blocks until it is
  // done, and join lets the thread finish before a plain connection opens the file.
  asio::thread_pool runtime(1);
  auto setup = [&]() -> asio::awaitable<bool> {
    database::SetupHost host(config::app_config(),
                             [&](std::string_view id) -> Result<std::filesystem::path> {
                               return data_folder / std::string(id);
                             });
    auto pool = co_await database::set_up_database(host);
    co_return static_cast<bool>(pool);
  };
  if (!asio::co_spawn(runtime, setup(), asio::use_future).get()) {
    throw std::runtime_error("bench data: the set-up failed in " + data_folder.string());
  }
  runtime.join();
  // Any notes the set-up stored are removed, so a data set holds exactly the notes added
  // afterwards.
  Connection(database_file(data_folder)).run("DELETE FROM note");
}

void add_plain_notes(const std::filesystem::path& data_folder, int count) {
  Connection db(database_file(data_folder));
  // All rows go in one transaction; without it every insert would commit by itself, which makes
  // 100,000 notes far slower to write.
  db.run("BEGIN");
  sqlite3_stmt* insert = db.prepare(
      "INSERT INTO note (title, text, date, favorite, labels, language, updated_at, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (int i = 1; i <= count; ++i) {
    const std::string stamp = "2024-09-01T08:00:00.000Z";
    bind_text(insert, 1, "Note " + std::to_string(i));
    bind_text(insert, 2, plain_note_text(i));
    bind_text(insert, 3, stamp);
    // Every seventh note is a favorite and every third has labels; note 21, for example, is both.
    sqlite3_bind_int(insert, 4, i % 7 == 0);
    bind_text(insert, 5, i % 3 == 0 ? "work,study" : "");
    bind_text(insert, 6, "markdown");
    bind_text(insert, 7, stamp);
    bind_text(insert, 8, stamp);
    db.step_done(insert);
  }
  sqlite3_finalize(insert);
  db.run("COMMIT");
}

std::string study_note_text(std::size_t bytes) {
  std::string text = "# Study note\n\n";
  // Sections are appended whole until the size is reached, and each holds a toml block of three
  // cards, so the card count is three times the number of sections written.
  for (int section = 1; text.size() < bytes; ++section) {
    const std::string n = std::to_string(section);
    text += "## Section " + n +
            "\n\nA paragraph with *emphasis*, `code` and a [link](https://example.org/" + n +
            ") that runs\nover two lines of prose about topic " + n + ".\n\n";
    text += "- first point\n- second point with more words\n  - a nested point\n1. one\n2. two\n\n";
    text += "> A quoted remark " + n + ",\n> on two lines.\n\n";
    text += "```go\nfunc f" + n + "() int {\n\treturn " + n + "\n}\n```\n\n";
    text += "```toml\n";
    for (int card = 1; card <= 3; ++card) {
      const std::string id = n + "." + std::to_string(card);
      text += "[[card]]\ntitle = \"Question " + id + "\"\nhint = \"Hint " + id +
              "\"\ndescription = \"Answer " + id +
              "\"\nexample = \"\"\"\nline one\n\tline two\"\"\"\n";
    }
    text += "```\n\n";
  }
  return text;
}

std::string card_note_text(int card_count) {
  std::string text = "# Deck of " + std::to_string(card_count) + " cards\n\nSome words.\n\n";
  // The cards are split over two toml blocks with prose between them: 5 cards give 2 then 3, and 1
  // card leaves the first block empty.
  const int first_block = card_count / 2;
  for (int block = 0; block < 2; ++block) {
    text += "```toml\n";
    const int from = block == 0 ? 0 : first_block;
    const int to = block == 0 ? first_block : card_count;
    for (int i = from; i < to; ++i) {
      const std::string n = std::to_string(i + 1);
      text += "[[card]]\ntitle = \"Question " + n + ": what is \\\"this\\\"?\"\n";
      text += "hint = \"Think of number " + n + "\"\n";
      text += "description = \"The answer to question " + n + " is caf\xc3\xa9.\"\n";
      text += "example = \"An example line for card " + n + "\"\n";
    }
    text += "```\n\nMore words between the blocks.\n\n";
  }
  return text;
}

// Returns the new note's id, which the callers pass to create_study_session.
int add_card_note(const std::filesystem::path& data_folder, int card_count) {
  Connection db(database_file(data_folder));
  sqlite3_stmt* insert = db.prepare(
      "INSERT INTO note (title, text, date, favorite, labels, language, updated_at, created_at) "
      "VALUES (?, ?, '2024-09-01T08:00:00.000Z', 0, '', 'markdown', "
      "'2024-09-01T08:00:00.000Z', '2024-09-01T08:00:00.000Z')");
  bind_text(insert, 1, "Deck " + std::to_string(card_count));
  bind_text(insert, 2, card_note_text(card_count));
  db.step_done(insert);
  sqlite3_finalize(insert);
  return db.last_id();
}

int add_study_session(const std::filesystem::path& data_folder, int card_count) {
  static constexpr const char* statuses[] = {"NotStarted", "LowConfidence", "MediumConfidence",
                                             "HighConfidence", "Learned"};
  Connection db(database_file(data_folder));
  db.run("BEGIN");
  db.run(
      "INSERT INTO study_sessions (title, session_count, bag_size, created_at, latest_run) "
      "VALUES ('Deck - 2024-09-01 08:00:00', 6, 20, '2024-09-01 08:00:00', "
      "'2024-09-08 08:00:00')");
  const int session_id = db.last_id();
  sqlite3_stmt* insert = db.prepare(
      "INSERT INTO cards (session_id, title, hint, description, example, learn_status, "
      "session_count) VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (int i = 0; i < card_count; ++i) {
    const std::string n = std::to_string(i + 1);
    sqlite3_bind_int(insert, 1, session_id);
    bind_text(insert, 2, "Question " + n + ": what is \"this\"?");
    bind_text(insert, 3, "Think of number " + n);
    bind_text(insert, 4, "The answer to question " + n + " is caf\xc3\xa9.");
    bind_text(insert, 5, "An example line for card " + n);
    // Statuses cycle through the five values and session_count through 0 to 8: card index 12 gets
    // "MediumConfidence" and 3.
    bind_text(insert, 6, statuses[i % 5]);
    sqlite3_bind_int(insert, 7, i % 9);
    db.step_done(insert);
  }
  sqlite3_finalize(insert);
  db.run("COMMIT");
  return session_id;
}

// The session and all its cards carry session_count 4; with deck_bag every card is "Learned",
// otherwise the first ten cards (fewer if card_count is below ten) are "LowConfidence".
int add_finish_session(const std::filesystem::path& data_folder, int card_count, bool deck_bag) {
  Connection db(database_file(data_folder));
  db.run("BEGIN");
  db.run(
      "INSERT INTO study_sessions (title, session_count, bag_size, created_at, latest_run) "
      "VALUES ('Deck - 2024-09-01 08:00:00', 4, 3, '2024-09-01 08:00:00', "
      "'2024-09-08 08:00:00')");
  const int session_id = db.last_id();
  sqlite3_stmt* insert = db.prepare(
      "INSERT INTO cards (session_id, title, hint, description, example, learn_status, "
      "session_count) VALUES (?, ?, ?, ?, ?, ?, 4)");
  for (int i = 0; i < card_count; ++i) {
    const std::string n = std::to_string(i + 1);
    sqlite3_bind_int(insert, 1, session_id);
    bind_text(insert, 2, "Question " + n + ": what is \"this\"?");
    bind_text(insert, 3, "Think of number " + n);
    bind_text(insert, 4, "The answer to question " + n + " is caf\xc3\xa9.");
    bind_text(insert, 5, "An example line for card " + n);
    // Run 5 is due for a card of run 4 rated "LowConfidence" (4 + 1), not for a learned one.
    bind_text(insert, 6, !deck_bag && i < 10 ? "LowConfidence" : "Learned");
    db.step_done(insert);
  }
  sqlite3_finalize(insert);
  db.run("COMMIT");
  return session_id;
}

std::string large_note_text(std::size_t bytes) {
  std::string text = "# A long note\n\n";
  // Reserving one paragraph beyond bytes covers the last append, which can overshoot the target,
  // so the string never reallocates while it grows.
  text.reserve(bytes + paragraph.size());
  while (text.size() < bytes) text += paragraph;
  return text;
}

}  // namespace ornifen::bench
