/*
 * Reference versions of the program's commands, written directly against the SQLite C API, toml++
 * and Brotli to give each case its comparison time. Statements run through `Prepared`, which
 * finalizes on scope exit, and any SQLite failure throws with SQLite's own message. JSON is built
 * by appending strings, with the keys of session and card objects in sorted order. The card
 * readers reuse the program's own code-block walk and then parse the `card` array of each toml
 * block. `RawNoteInsert` keeps one prepared insert alive and has variants that first check, by a
 * path watch or by file checks, that the database is still where it was opened.
 */
#include "references.h"

#include <brotli/decode.h>
#include <sqlite3.h>

#include <toml++/toml.h>
#include <memory>
#include <stdexcept>
#include <vector>

#include "crud/models/session/markdown_code_blocks.h"

namespace ornifen::bench {
namespace {

// Marked noreturn so callers can use it as the failure branch of any check.
[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string("bench reference: ") + what + ": " + sqlite3_errmsg(db));
}

class Prepared {
 public:
  Prepared(sqlite3* db, const char* sql) : db_(db) {
    // A length of -1 reads the SQL up to its terminating NUL. `SQLITE_PREPARE_PERSISTENT` hints
    // that the statement will be reused many times.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
        SQLITE_OK)
      fail(db, sql);
  }
  ~Prepared() { sqlite3_finalize(statement_); }
  sqlite3_stmt* get() const { return statement_; }
  // For statements that return no rows. The reset lets the same statement be stepped again, and
  // its bindings stay in place until they are rebound.
  void done() {
    if (sqlite3_step(statement_) != SQLITE_DONE) fail(db_, "step");
    sqlite3_reset(statement_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

// A JSON string: the runs that need no escape are appended whole.
void append_string(std::string& out, const unsigned char* text, int size) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // `run` marks where the pending unescaped span starts. For a"b: at i = 1, "a" is appended, then
  // \", and `run` becomes 2. The final append adds "b".
  int run = 0;
  for (int i = 0; i < size; ++i) {
    const unsigned char c = text[i];
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(reinterpret_cast<const char*>(text + run), static_cast<std::size_t>(i - run));
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xf];
    }
  }
  out.append(reinterpret_cast<const char*>(text + run), static_cast<std::size_t>(size - run));
  out += '"';
}

void text_column(std::string& out, sqlite3_stmt* statement, int column) {
  // The text is fetched before the byte count, so the count is that of the text form. A NULL
  // column gives a null pointer and 0 bytes, which `append_string` writes as "" without reading
  // the pointer.
  const unsigned char* text = sqlite3_column_text(statement, column);
  append_string(out, text, sqlite3_column_bytes(statement, column));
}

void integer_or_null(std::string& out, sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
    out += "null";
  } else {
    out += std::to_string(sqlite3_column_int64(statement, column));
  }
}

// Cards in the sorted-key object form; columns: id, session_id, title, hint, description,
// example, learn_status, session_count.
void card_object(std::string& out, sqlite3_stmt* c) {
  // The keys are written in alphabetical order, so the columns are read out of order: 4, 5, 3, 0,
  // 6, 7, 1, 2.
  out += "{\"description\":";
  text_column(out, c, 4);
  out += ",\"example\":";
  text_column(out, c, 5);
  out += ",\"hint\":";
  text_column(out, c, 3);
  out += ",\"id\":";
  integer_or_null(out, c, 0);
  out += ",\"learn_status\":";
  text_column(out, c, 6);
  out += ",\"session_count\":";
  out += std::to_string(sqlite3_column_int64(c, 7));
  out += ",\"session_id\":";
  integer_or_null(out, c, 1);
  out += ",\"title\":";
  text_column(out, c, 2);
  out += '}';
}

// The card blocks' texts as the program's own block walk delivers them, kept plainly.
class CardBlockTexts final : public models::CodeBlockVisitor {
 public:
  std::vector<std::string> blocks;
  void on_code_block_start(const models::CodeBlockStart& start) override {
    // Only fenced blocks whose info is exactly "toml" are collected. Every other block start
    // clears the flag.
    in_toml_ = start.fenced && start.info == "toml";
  }
  void on_code_text(std::string_view text) override {
    if (in_toml_) current_.append(text);
  }
  bool on_code_block_end() override {
    // A finished toml block is stored and the buffer is emptied, so the next block starts fresh.
    if (in_toml_) blocks.push_back(std::move(current_));
    current_.clear();
    in_toml_ = false;
    return true;
  }

 private:
  bool in_toml_ = false;
  std::string current_;
};

std::vector<std::string> card_blocks(std::string_view markdown) {
  CardBlockTexts texts;
  models::visit_code_blocks(markdown, texts);
  return std::move(texts.blocks);
}

struct Card {
  std::string title, hint, description, example;
};

std::vector<Card> read_cards(const std::vector<std::string>& blocks) {
  std::vector<Card> parsed;
  for (const std::string& block : blocks) {
    toml::table table = toml::parse(block);
    // Only a `card` key holding an array is read, such as the [[card]] tables. A block without one
    // adds nothing.
    if (const toml::array* list = table["card"].as_array()) {
      for (const toml::node& node : *list) {
        const toml::table& card = *node.as_table();
        // A missing key becomes an empty string.
        parsed.push_back(
            {card["title"].value_or(std::string()), card["hint"].value_or(std::string()),
             card["description"].value_or(std::string()), card["example"].value_or(std::string())});
      }
    }
  }
  return parsed;
}

}  // namespace

RawDatabase::RawDatabase(const std::filesystem::path& file) {
  // The handle is kept even when the open fails, so the error message can be read from it.
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) fail(db_, "open");
  // WAL mode and foreign keys are both set per connection on open.
  exec(db_, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;");
}

RawDatabase::~RawDatabase() { sqlite3_close(db_); }

std::string raw_note_list(RawDatabase& db) {
  // `names[c]` is the key for SELECT column c.
  static constexpr const char* names[] = {
      "id", "title", "text", "date", "favorite", "labels", "language", "updated_at", "created_at"};
  Prepared select(db.handle(),
                  "SELECT id, title, text, date, favorite, labels, language, updated_at, "
                  "created_at FROM note ORDER BY id DESC");
  std::string out = "[";
  bool first = true;
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    out += first ? "{" : ",{";
    first = false;
    for (int c = 0; c < 9; ++c) {
      if (c > 0) out += ',';
      out += '"';
      out += names[c];
      out += "\":";
      // The id is written as a number, favorite (column 4) as true or false, and every other
      // column as a JSON string.
      if (c == 0) {
        out += std::to_string(sqlite3_column_int64(select.get(), 0));
      } else if (c == 4) {
        out += sqlite3_column_int64(select.get(), 4) != 0 ? "true" : "false";
      } else {
        text_column(out, select.get(), c);
      }
    }
    out += '}';
  }
  out += ']';
  return out;
}

std::string raw_session_object(RawDatabase& db, int id) {
  Prepared session(db.handle(),
                   "SELECT id, title, session_count, bag_size, created_at, latest_run FROM "
                   "study_sessions WHERE id = ?");
  Prepared cards(db.handle(),
                 "SELECT id, session_id, title, hint, description, example, learn_status, "
                 "session_count FROM cards WHERE session_id = ?");
  // The session statement stays on its row while the card query steps, so its columns can still be
  // read at the end of the object.
  sqlite3_bind_int(session.get(), 1, id);
  if (sqlite3_step(session.get()) != SQLITE_ROW) fail(db.handle(), "no session");
  const int bag_size = sqlite3_column_int(session.get(), 3);
  std::string all = "[";
  std::string bag = "[";
  sqlite3_bind_int(cards.get(), 1, id);
  int count = 0;
  while (sqlite3_step(cards.get()) == SQLITE_ROW) {
    if (count > 0) all += ',';
    card_object(all, cards.get());
    // The first `bag_size` cards in row order also go into the bag. With `bag_size` 3 and 10
    // cards, `cards` holds 10 and `cards_bag` holds 3.
    if (count < bag_size) {
      if (count > 0) bag += ',';
      card_object(bag, cards.get());
    }
    ++count;
  }
  all += ']';
  bag += ']';
  std::string out = "{\"bag_size\":" + std::to_string(bag_size) + ",\"cards\":";
  out += all;
  out += ",\"cards_bag\":";
  out += bag;
  out += ",\"created_at\":";
  text_column(out, session.get(), 4);
  out += ",\"id\":";
  out += std::to_string(id);
  // `latest_run` is written as a fixed text and is not taken from the row.
  out += ",\"latest_run\":\"2024-09-08 08:00:00\",\"session_count\":";
  // The session count is one above the stored value, as it is for the run being started.
  out += std::to_string(sqlite3_column_int(session.get(), 2) + 1);
  out += ",\"title\":";
  text_column(out, session.get(), 1);
  out += '}';
  return out;
}

RawNoteInsert::RawNoteInsert(RawDatabase& db)
    : db_(db.handle()), log_(std::string(sqlite3_db_filename(db_, "main")) + "-wal") {
  constexpr std::string_view kCompanions[] = {"-wal"};
  // Watches the main file together with its "-wal" companion, and throws when no watch can be
  // started.
  watch_ = platform::PathWatch::start(sqlite3_db_filename(db_, "main"), kCompanions);
  if (!watch_) throw std::runtime_error("the file's path cannot be watched");
  if (sqlite3_prepare_v3(db_,
                         "INSERT INTO note (title, text, date, favorite, labels, language, "
                         "updated_at, created_at)\n         VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
    fail(db_, "prepare the note insert");
  }
}

RawNoteInsert::~RawNoteInsert() { sqlite3_finalize(insert_); }

std::int64_t RawNoteInsert::operator()(const std::string& title) {
  static constexpr std::string_view date = "2024-09-01T08:00:00.000Z";
  const auto bind = [&](int at, std::string_view text) {
    // `SQLITE_STATIC` means SQLite uses the caller's bytes without copying them, so they must stay
    // valid until the step below.
    sqlite3_bind_text(insert_, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  };
  bind(1, title);
  bind(2, "# A short note");
  bind(3, date);
  sqlite3_bind_int(insert_, 4, 0);
  bind(5, "");
  bind(6, "markdown");
  bind(7, date);
  bind(8, date);
  if (sqlite3_step(insert_) != SQLITE_DONE) fail(db_, "note insert");
  sqlite3_reset(insert_);
  // The id returned is that of the row this connection has just inserted.
  return sqlite3_last_insert_rowid(db_);
}

std::int64_t RawNoteInsert::watched(const std::string& title) {
  {
    // The mutex covers only the check of the watch. The insert after it runs outside the lock.
    std::lock_guard lock(watch_mutex_);
    if (watch_->may_have_changed()) fail(db_, "the file's path changed");
  }
  return (*this)(title);
}

std::int64_t RawNoteInsert::checked(const std::string& title) {
  int moved = 0;
  // `SQLITE_FCNTL_HAS_MOVED` sets `moved` to non-zero when the open file has been renamed or
  // removed. The WAL file must also still exist.
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
  std::error_code error;
  if (moved != 0 || !std::filesystem::exists(log_, error)) fail(db_, "the file moved");
  return (*this)(title);
}

// Does what creating a study session does: reads the note, extracts its cards, and inserts the
// session and every card in one transaction. It returns the number of cards.
std::size_t floor_create_session(RawDatabase& db, int note_id) {
  Prepared note(db.handle(), "SELECT * FROM note WHERE id = ?");
  sqlite3_bind_int(note.get(), 1, note_id);
  if (sqlite3_step(note.get()) != SQLITE_ROW) fail(db.handle(), "no note");
  // `SELECT *` relies on the table's column order, with title at 1 and text at 2, as in
  // `raw_note_list`.
  const std::string title = reinterpret_cast<const char*>(sqlite3_column_text(note.get(), 1));
  const std::string markdown(reinterpret_cast<const char*>(sqlite3_column_text(note.get(), 2)),
                             static_cast<std::size_t>(sqlite3_column_bytes(note.get(), 2)));

  // The TOML is parsed before BEGIN, so the write lock is held only for the inserts.
  const std::vector<Card> parsed = read_cards(card_blocks(markdown));

  // IMMEDIATE takes the write lock at once rather than at the first write.
  exec(db.handle(), "BEGIN IMMEDIATE");
  Prepared session(db.handle(), "INSERT INTO study_sessions (title) VALUES (?) RETURNING *");
  const std::string session_title = title + " - 2024-09-01 08:00:00";
  sqlite3_bind_text(session.get(), 1, session_title.data(), static_cast<int>(session_title.size()),
                    SQLITE_STATIC);
  // RETURNING yields one row. It is stepped once, and the reset ends the statement before the card
  // inserts.
  if (sqlite3_step(session.get()) != SQLITE_ROW) fail(db.handle(), "session insert");
  sqlite3_reset(session.get());
  const sqlite3_int64 session_id = sqlite3_last_insert_rowid(db.handle());
  Prepared insert(db.handle(),
                  "INSERT INTO cards (session_id, title, hint, description, example, "
                  "learn_status) VALUES (?, ?, ?, ?, ?, ?)");
  auto bind = [&](int index, const std::string& value) {
    sqlite3_bind_text(insert.get(), index, value.data(), static_cast<int>(value.size()),
                      SQLITE_STATIC);
  };
  for (const Card& card : parsed) {
    sqlite3_bind_int64(insert.get(), 1, session_id);
    bind(2, card.title);
    bind(3, card.hint);
    bind(4, card.description);
    bind(5, card.example);
    // Every new card starts as "NotStarted".
    sqlite3_bind_text(insert.get(), 6, "NotStarted", -1, SQLITE_STATIC);
    insert.done();
  }
  exec(db.handle(), "COMMIT");
  return parsed.size();
}

void raw_finish_run(RawDatabase& db, const RunUpdates& updates) {
  // The session update and every card update commit together, or none of them does.
  exec(db.handle(), "BEGIN IMMEDIATE");
  Prepared session(db.handle(),
                   "UPDATE study_sessions set latest_run = ?, session_count = ? WHERE id = ?");
  sqlite3_bind_text(session.get(), 1, updates.latest_run.data(),
                    static_cast<int>(updates.latest_run.size()), SQLITE_STATIC);
  sqlite3_bind_int64(session.get(), 2, updates.session_count);
  sqlite3_bind_int64(session.get(), 3, updates.id);
  session.done();
  Prepared card(db.handle(), "UPDATE cards set session_count = ?, learn_status = ? WHERE id = ?");
  for (const CardUpdate& update : updates.cards) {
    sqlite3_bind_int64(card.get(), 1, update.session_count);
    sqlite3_bind_text(card.get(), 2, update.learn_status.data(),
                      static_cast<int>(update.learn_status.size()), SQLITE_STATIC);
    sqlite3_bind_int64(card.get(), 3, update.id);
    card.done();
  }
  exec(db.handle(), "COMMIT");
}

std::int64_t raw_note_insert(RawDatabase& db, const std::string& title, const std::string& text) {
  Prepared insert(db.handle(),
                  "INSERT INTO note (title, text, date, favorite, labels, language, updated_at, "
                  "created_at) VALUES (?, ?, '2024-09-01T08:00:00.000Z', 0, '', 'markdown', "
                  "'2024-09-01T08:00:00.000Z', '2024-09-01T08:00:00.000Z')");
  sqlite3_bind_text(insert.get(), 1, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
  sqlite3_bind_text(insert.get(), 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  insert.done();
  return sqlite3_last_insert_rowid(db.handle());
}

void delete_all_notes(RawDatabase& db) { exec(db.handle(), "DELETE FROM note"); }

// Counts a note's cards without touching the database, giving a baseline for extraction alone.
std::size_t floor_extract_cards(std::string_view markdown) {
  return read_cards(card_blocks(markdown)).size();
}

std::size_t brotli_decoded_size(std::string_view stored) {
  // The first guess is 4 × the stored size plus 4096 bytes, and it doubles on each failed try. For
  // 100000 stored bytes the tries are 404096, then 808192, and so on. The size returned is the
  // size actually decoded.
  std::size_t size = stored.size() * 4 + 4096;
  for (;;) {
    std::vector<std::uint8_t> buffer(size);
    std::size_t decoded = size;
    if (BrotliDecoderDecompress(stored.size(), reinterpret_cast<const std::uint8_t*>(stored.data()),
                                &decoded, buffer.data()) == BROTLI_DECODER_RESULT_SUCCESS)
      return decoded;
    size *= 2;
  }
}

// A single decode into a buffer of exactly `decoded_size` bytes, which `brotli_decoded_size`
// supplies. A smaller buffer makes the decode fail and throw.
std::size_t brotli_one_shot(std::string_view stored, std::size_t decoded_size) {
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[decoded_size]);
  std::size_t decoded = decoded_size;
  if (BrotliDecoderDecompress(stored.size(), reinterpret_cast<const std::uint8_t*>(stored.data()),
                              &decoded, buffer.get()) != BROTLI_DECODER_RESULT_SUCCESS)
    throw std::runtime_error("bench reference: brotli decode failed");
  return decoded;
}

}  // namespace ornifen::bench
