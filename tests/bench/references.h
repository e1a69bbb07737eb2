// The references that the program's cases are measured against: the same work done as
// plainly as it can be done with the libraries alone (SQLite, toml++, brotli, and the program's own
// Markdown block walk where the floor needs one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_watch.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ornifen::bench {

// One plain SQLite connection (WAL, foreign keys on), kept open between rounds.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file);
  ~RawDatabase();
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// All notes, newest id first, as the JSON text of note_select: sqlite3_step and the JSON
// written straight from the columns.
std::string raw_note_list(RawDatabase& db);

// The session with `id` and all its cards as a JSON object with sorted keys (the first
// `bag_size` cards as its bag): a SELECT of each and the JSON written straight from the columns.
std::string raw_session_object(RawDatabase& db, int id);

// Small notes inserted with the statement of note_insert, prepared once.
class RawNoteInsert {
 public:
  explicit RawNoteInsert(RawDatabase& db);
  ~RawNoteInsert();
  RawNoteInsert(const RawNoteInsert&) = delete;
  RawNoteInsert& operator=(const RawNoteInsert&) = delete;
  // Inserts one note with `title`; yields its id.
  std::int64_t operator()(const std::string& title);
  // The same, with the look that the program takes before it acknowledges a write while the
  // watch on the file's path saw no change: one look at the watch, under its lock.
  std::int64_t watched(const std::string& title);
  // The same, with the program's full look, taken where nothing watches the path: SQLite's
  // SQLITE_FCNTL_HAS_MOVED on the file and whether the write-ahead log is still there.
  std::int64_t checked(const std::string& title);

 private:
  sqlite3* db_;
  sqlite3_stmt* insert_ = nullptr;
  std::filesystem::path log_;
  std::mutex watch_mutex_;
  std::unique_ptr<platform::PathWatch> watch_;
};

// The floor of making a session: the note read, its Markdown walked by the program's block walk
// (kept plainly: the card blocks' texts only), its card blocks read by toml++, and the session
// and its cards inserted in one transaction. Yields the count.
std::size_t floor_create_session(RawDatabase& db, int note_id);

// What finishing a run writes: the session's run time and count, then each card's count and
// learn status, by id.
struct CardUpdate {
  std::int64_t session_count = 0;
  std::string learn_status;
  std::int64_t id = 0;
};
struct RunUpdates {
  std::string latest_run;
  std::int64_t session_count = 0;
  std::int64_t id = 0;
  std::vector<CardUpdate> cards;
};

// The same updates in one transaction, each an UPDATE by id with its values bound in place.
void raw_finish_run(RawDatabase& db, const RunUpdates& updates);

// One note stored by one INSERT, its texts bound in place; yields the new id.
std::int64_t raw_note_insert(RawDatabase& db, const std::string& title, const std::string& text);

// Empties the note table (between calls that each add a large note).
void delete_all_notes(RawDatabase& db);

// The floor of extracting the cards of a note: the block walk and toml++ alone, no progress
// line, no trace. Yields the count.
std::size_t floor_extract_cards(std::string_view markdown);

// The decompressed size of a complete brotli stream.
std::size_t brotli_decoded_size(std::string_view stored);

// One call of the one-shot brotli decoder into a buffer of the known size; yields the size.
std::size_t brotli_one_shot(std::string_view stored, std::size_t decoded_size);

}  // namespace ornifen::bench
