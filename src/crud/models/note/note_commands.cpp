#include "crud/models/note/note_commands.h"

#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "common/console.h"
#include "common/debug_text.h"
#include "crud/models/row_reading.h"
#include "crud/models/text_growth.h"

namespace ornifen::models {
namespace {

// Fixed values, not positions in this file: the trace locations below (such as
// "src/crud/models/note:23:5") are the fixed locations of the trace format, and the asserted
// sizes are the fixed lengths of the statement texts, which go out byte for byte (line breaks
// and nine-space indents included). None of them follows this file's lines when it changes.
constexpr std::string_view note_insert_sql =
    "INSERT INTO note (title, text, date, favorite, labels, language, updated_at, created_at)\n"
    "         VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view note_update_sql =
    "UPDATE note\n"
    "         SET title = ?, text = ?, date = ?, favorite = ?, labels = ?, language = ?, "
    "updated_at = ?\n"
    "         WHERE id = ?";
constexpr std::string_view note_delete_sql = "DELETE FROM note WHERE id=?";
constexpr std::string_view note_select_all_sql = "SELECT * FROM note ORDER BY id DESC";

static_assert(note_insert_sql.size() == 129);
static_assert(note_update_sql.size() == 132);

constexpr std::string_view save_failed = "Failed to save note: ";
constexpr std::string_view delete_failed = "Failed to delete note: ";
constexpr std::string_view select_failed = "Failed to select note: ";

database::SqlValue favorite_value(bool favorite) { return database::sql_integer(favorite ? 1 : 0); }

// A note may be tens of megabytes long: its debug form is written straight into the trace's
// line, and its texts are bound where they lie rather than copied into the statement.
void trace_note(std::string_view location, const Note& note) {
  console::trace_into(location, "&note", [&](std::string& out) {
    make_room(out, note.text.size() + note.text.size() / 8 + 1024);
    note_debug(note, out);
  });
}

database::SqlValue text_in_place(const std::string& text) { return database::SqlTextView{text}; }

// The trace of the note that a command stores. A long note's is written on a thread of its own
// while the row is stored: its debug form takes about as long to make as the row to store.
// The line is written before the command's next one (wait()).
class NoteTrace {
 public:
  NoteTrace(std::string_view location, const Note& note) {
    constexpr std::size_t kTracedAside = std::size_t{1} << 20;
    if (note.text.size() >= kTracedAside) {
      try {
        writer_ = std::thread([location, &note] { trace_note(location, note); });
        return;
      } catch (const std::system_error&) {
        // No thread to be had: the line is written here.
      }
    }
    trace_note(location, note);
  }
  NoteTrace(const NoteTrace&) = delete;
  NoteTrace& operator=(const NoteTrace&) = delete;
  ~NoteTrace() { wait(); }

  void wait() {
    if (writer_.joinable()) writer_.join();
  }

 private:
  std::thread writer_;
};

}  // namespace

asio::awaitable<Result<std::string>> note_insert(database::DatabasePool pool, Note note) {
  NoteTrace trace("src/crud/models/note:23:5", note);
  database::Statement statement{
      std::string(note_insert_sql),
      {text_in_place(note.title), text_in_place(note.text), text_in_place(note.date),
       favorite_value(note.favorite), text_in_place(note.labels), text_in_place(note.language),
       text_in_place(note.updated_at), text_in_place(note.created_at)}};
  auto result = co_await pool.execute(std::move(statement));
  trace.wait();
  if (!result) co_return error_with_prefix(save_failed, result.error());
  const std::int64_t note_id = result->last_insert_rowid;
  console::trace("src/crud/models/note:42:5", "&note_id", std::to_string(note_id));
  co_return std::to_string(note_id);
}

asio::awaitable<Result<std::string>> note_update(database::DatabasePool pool, Note note) {
  NoteTrace trace("src/crud/models/note:50:5", note);
  database::Statement statement{
      std::string(note_update_sql),
      {text_in_place(note.title), text_in_place(note.text), text_in_place(note.date),
       favorite_value(note.favorite), text_in_place(note.labels), text_in_place(note.language),
       text_in_place(note.updated_at), database::sql_integer(note.id)}};
  auto result = co_await pool.execute(std::move(statement));
  trace.wait();
  if (!result) co_return error_with_prefix(save_failed, result.error());
  co_return std::to_string(note.id);
}

asio::awaitable<Result<std::uint64_t>> note_delete(database::DatabasePool pool, std::int32_t id) {
  console::trace("src/crud/models/note:75:5", "&id", std::to_string(id));
  database::Statement statement{std::string(note_delete_sql), {database::sql_integer(id)}};
  auto result = co_await pool.execute(std::move(statement));
  if (!result) co_return error_with_prefix(delete_failed, result.error());
  co_return result->rows_affected;
}

asio::awaitable<Result<std::string>> note_select(database::DatabasePool pool) {
  constexpr std::string_view label = "Note select rs.";
  console::trace("src/crud/models/note:89:5", debug_quoted(label), debug_quoted(label));
  // Each row is read and written out while the connection's worker steps it: one note's
  // buffers serve every row, and no row is kept.
  std::string text = "[";
  Note note;
  ColumnPositions columns;
  const database::RowVisitor write_note = [&](const database::RowView& row) -> Result<void> {
    if (auto read = note_from_row(row, columns, note); !read) return read;
    make_room_for_a_record(text);
    if (text.size() > 1) text += ',';
    note_to_json(note, text);
    return {};
  };
  const database::UnitOfWork work = [&](database::StatementRunner& db) {
    return db.visit_rows(database::Statement(std::string(note_select_all_sql)), write_note);
  };
  auto done = co_await pool.run_batch(work);
  if (!done) co_return error_with_prefix(select_failed, done.error());
  text += ']';
  co_return text;
}

}  // namespace ornifen::models
