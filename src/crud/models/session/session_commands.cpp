#include "crud/models/session/session_commands.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console.h"
#include "crud/models/note/note.h"
#include "crud/models/row_reading.h"
#include "crud/models/session/card_extraction.h"
#include "crud/models/session/finish_traces.h"
#include "crud/models/session/run_selection.h"
#include "crud/models/session/started_run_reply.h"
#include "crud/models/session/utc_time.h"
#include "platform/free_memory.h"

namespace ornifen::models {
namespace {

constexpr std::string_view session_select_all_sql = "SELECT * FROM study_sessions ORDER BY id DESC";
constexpr std::string_view session_delete_sql = "DELETE FROM study_sessions WHERE id=?";
constexpr std::string_view session_cards_delete_sql = "DELETE FROM cards WHERE session_id=?";
constexpr std::string_view note_select_by_id_sql = "SELECT * FROM note WHERE id = ?";
constexpr std::string_view session_insert_sql =
    "INSERT INTO study_sessions (title) VALUES (?) RETURNING *";
constexpr std::string_view card_insert_sql =
    "INSERT INTO cards (session_id, title, hint, description, example, learn_status)\n"
    "             VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view session_select_by_id_sql = "SELECT * FROM study_sessions WHERE id = ?";
constexpr std::string_view cards_by_session_sql = "SELECT * FROM cards WHERE session_id = ?";
constexpr std::string_view session_finish_sql =
    "UPDATE study_sessions set latest_run = ?, session_count = ? WHERE id = ?";
constexpr std::string_view card_finish_sql =
    "UPDATE cards set session_count = ?, learn_status = ? WHERE id = ?";
constexpr std::string_view card_postpone_sql = "UPDATE cards set session_count = ? WHERE id = ?";

constexpr std::string_view sessions_fetch_failed = "Failed to fetch sessions: ";
constexpr std::string_view sessions_delete_failed = "Failed to delete sessions: ";
constexpr std::string_view note_fetch_failed = "Failed to fetch note: ";
constexpr std::string_view session_create_failed = "Failed to create study session: ";
constexpr std::string_view card_save_failed = "Failed to save card: ";
constexpr std::string_view cards_fetch_failed = "Failed to fetch cards: ";
constexpr std::string_view session_update_failed = "Failed to update study session: ";

constexpr std::string_view not_started = "NotStarted";

constexpr std::string_view no_rows_text =
    "no rows returned by a query that expected to return at least one row";

// Built outside the coroutines: GCC mishandles braced lists of values inside co_await.
template <class... Values>
database::Statement statement(std::string_view sql, Values... values) {
  return database::Statement{std::string(sql), {database::SqlValue(std::move(values))...}};
}

template <class T>
database::SqlValue optional_value(const std::optional<T>& value) {
  if (!value) return database::SqlNull{};
  if constexpr (std::is_same_v<T, std::string>) {
    return database::sql_text(*value);
  } else {
    return database::sql_integer(*value);
  }
}

// The one row that a lookup by id expects, read into its record.
template <class Record>
Result<Record> the_only_row(const Result<database::QueryResult>& result,
                            Result<Record> (*read)(const database::Row&)) {
  if (!result) return result.error();
  if (result->rows.empty()) return Error{std::string(no_rows_text)};
  return read(result->rows.front());
}

// A due card that did not fit into the bag was moved on to the next run; storing its raised
// count keeps it due there instead of losing it from the rotation.
Result<void> store_postponed_cards(database::StatementRunner& db, const StudySession& session) {
  const std::vector<Card> postponed =
      postponed_cards(session.cards, session.cards_bag, session.session_count);
  database::Statement postpone =
      statement(card_postpone_sql, database::sql_integer(0), database::SqlNull{});
  for (const Card& card : postponed) {
    postpone.parameters[0] = database::sql_integer(card.session_count);
    postpone.parameters[1] = optional_value(card.id);
    auto saved = db.execute(postpone);
    if (!saved) return std::move(saved).error();
  }
  return {};
}

}  // namespace

asio::awaitable<Result<std::string>> session_select(database::DatabasePool pool) {
  auto result = co_await pool.execute(statement(session_select_all_sql));
  if (!result) co_return error_with_prefix(sessions_fetch_failed, result.error());
  auto sessions = read_rows<StudySession>(*result, &study_session_from_row);
  if (!sessions) co_return error_with_prefix(sessions_fetch_failed, sessions.error());
  std::string text = "[";
  for (std::size_t i = 0; i < sessions->size(); ++i) {
    if (i > 0) text += ',';
    study_session_to_json((*sessions)[i], text);
  }
  text += ']';
  co_return text;
}

asio::awaitable<Result<std::uint64_t>> session_delete(database::DatabasePool pool,
                                                      std::int64_t id) {
  // The cards refer to their session, so they go first, in the same transaction: a session is
  // never left without its cards, nor cards without their session.
  std::uint64_t deleted = 0;
  const database::UnitOfWork work = [id, &deleted](database::StatementRunner& db) -> Result<void> {
    auto cards = db.execute(statement(session_cards_delete_sql, database::sql_integer(id)));
    if (!cards) return std::move(cards).error();
    auto sessions = db.execute(statement(session_delete_sql, database::sql_integer(id)));
    if (!sessions) return std::move(sessions).error();
    deleted = sessions->rows_affected;
    return {};
  };
  auto done = co_await pool.run_transaction(work);
  if (!done) co_return error_with_prefix(sessions_delete_failed, done.error());
  co_return deleted;
}

namespace {

// The note and the card list of the thread's last session creation, kept for its next: a note
// of many cards makes blocks of a hundred kilobytes and more, which the heap would otherwise
// give back to the system after each creation and fault in again on the next. Larger ones,
// and the texts of the cards, are let go.
struct CreationBuffers {
  Note note;
  std::vector<RawCard> cards;
};

constexpr std::size_t kKeptCreationBytes = std::size_t{2} << 20;

CreationBuffers& kept_creation_buffers() {
  thread_local CreationBuffers buffers;
  return buffers;
}

void let_go_of_contents(CreationBuffers& buffers) {
  // Swapped with empty ones: assigning an empty list or text keeps the old buffer.
  buffers.cards.clear();
  if (buffers.cards.capacity() * sizeof(RawCard) > kKeptCreationBytes) {
    std::vector<RawCard>().swap(buffers.cards);
  }
  buffers.note.text.clear();
  if (buffers.note.text.capacity() > kKeptCreationBytes) std::string().swap(buffers.note.text);
}

}  // namespace

asio::awaitable<Result<bool>> create_study_session(database::DatabasePool pool, std::int32_t id) {
  // Reading the note, finding its cards and storing them is one job on one connection, so the
  // command waits for the connection's worker once. The note, its cards and everything made
  // from them live within the job, on the worker's thread: only the outcome comes back, so
  // that no other thread frees (and later hands back to the worker) their memory.
  std::optional<Error> extraction_failure;
  bool stored = false;
  std::string_view failed_step = note_fetch_failed;
  std::size_t note_bytes = 0;
  const database::UnitOfWork work = [&](database::StatementRunner& db) -> Result<void> {
    CreationBuffers& buffers = kept_creation_buffers();
    const struct LetGo {
      CreationBuffers& buffers;
      ~LetGo() { let_go_of_contents(buffers); }
    } let_go{buffers};
    // The note is read straight from its row.
    Note& note = buffers.note;
    bool found = false;
    ColumnPositions note_columns;
    const database::RowVisitor read_note = [&](const database::RowView& row) -> Result<void> {
      found = true;
      return note_from_row(row, note_columns, note);
    };
    auto read =
        db.visit_rows(statement(note_select_by_id_sql, database::sql_integer(id)), read_note);
    if (!read) return read;
    if (!found) return Error{std::string(no_rows_text)};
    note_bytes = note.text.size();
    std::vector<RawCard>& cards = buffers.cards;
    Result<void> extracted = extract_cards_into(note.text, cards);
    if (!extracted) {
      extraction_failure = extracted.error();
      return {};
    }
    if (cards.empty()) return {};
    failed_step = session_create_failed;
    const std::string title = note.title + " - " + utc_now_text();
    // The session and all its cards are stored together or not at all, so that neither a
    // failing card nor an ended process leaves a session with only some of the note's cards.
    const database::UnitOfWork store = [&](database::StatementRunner& tx) -> Result<void> {
      auto inserted = tx.execute(statement(session_insert_sql, database::sql_text(title)));
      if (!inserted) return std::move(inserted).error();
      const std::int64_t session_id = inserted->last_insert_rowid;
      failed_step = card_save_failed;
      // One statement for every card, its texts overwritten in place: after the first few
      // cards storing a card allocates nothing.
      database::Statement insert =
          statement(card_insert_sql, database::sql_integer(session_id), database::SqlText{},
                    database::SqlText{}, database::SqlText{}, database::SqlText{},
                    database::sql_text(not_started));
      auto set_text = [&insert](std::size_t position, const std::string& text) {
        std::get<database::SqlText>(insert.parameters[position]).bytes.assign(text);
      };
      for (const RawCard& card : cards) {
        set_text(1, card.title);
        set_text(2, card.hint);
        set_text(3, card.description);
        set_text(4, card.example);
        auto saved = tx.execute(insert);
        if (!saved) return std::move(saved).error();
      }
      failed_step = session_create_failed;  // what remains is the commit
      return {};
    };
    auto outcome = db.run_transaction(store);
    stored = outcome.ok();
    return outcome;
  };
  auto done = co_await pool.run_batch(work);
  // What a large note's cards took is free now, but the heap would keep it for later
  // allocations, and an idle program would go on holding it.
  if (note_bytes > kKeptCreationBytes) platform::return_free_memory();
  if (!done) co_return error_with_prefix(failed_step, done.error());
  if (extraction_failure) co_return std::move(*extraction_failure);
  if (!stored) {
    console::progress("No cards found. Session not created.");
    co_return false;
  }
  co_return true;
}

asio::awaitable<Result<std::string>> start_study_session(database::DatabasePool pool,
                                                         std::int32_t id) {
  // The session and then its cards are read on the connection's worker in one go, and the
  // reply is written there while the cards are stepped.
  std::optional<Result<StudySession>> session;
  StartedRunReply run;
  const database::UnitOfWork work = [&](database::StatementRunner& db) -> Result<void> {
    session = the_only_row<StudySession>(
        db.execute(statement(session_select_by_id_sql, database::sql_integer(id))),
        &study_session_from_row);
    if (!*session) return {};
    StudySession& started = session->value();
    started.session_count = wrapping_add(started.session_count, 1);
    started.latest_run = utc_now_text();
    run = write_started_run(started, [&](const database::RowVisitor& visit) {
      return db.visit_rows(statement(cards_by_session_sql, database::sql_integer(id)), visit);
    });
    return run.cards_read;
  };
  auto read = co_await pool.run_batch(work);
  if (!session) co_return error_with_prefix(note_fetch_failed, read.error());  // not acquired
  if (!*session) co_return error_with_prefix(note_fetch_failed, session->error());
  if (!read) co_return error_with_prefix(cards_fetch_failed, read.error());
  co_return std::move(run.reply);
}

asio::awaitable<Result<void>> finish_study_session(database::DatabasePool pool,
                                                   StudySession session) {
  // The run count and every rating are stored together or not at all: a finish torn half-way
  // would leave the next run picking cards by a count that does not match their ratings. The
  // traces are written beside the statements, of each statement that succeeded.
  std::optional<FinishTraces> traces;
  std::string_view failed_step = session_update_failed;
  const database::UnitOfWork work = [&](database::StatementRunner& db) -> Result<void> {
    auto updated = db.execute(statement(session_finish_sql, optional_value(session.latest_run),
                                        database::sql_integer(session.session_count),
                                        optional_value(session.id)));
    if (!updated) return std::move(updated).error();
    traces.emplace(session, updated->rows_affected);

    // A bag may hold every card of a large session: one statement serves every card, its
    // values overwritten in place.
    failed_step = card_save_failed;
    database::Statement save = statement(card_finish_sql, database::sql_integer(0),
                                         database::SqlText{}, database::SqlNull{});
    for (const Card& card : session.cards_bag) {
      save.parameters[0] = database::sql_integer(card.session_count);
      std::get<database::SqlText>(save.parameters[1]).bytes.assign(card.learn_status);
      save.parameters[2] = optional_value(card.id);
      auto saved = db.execute(save);
      if (!saved) return std::move(saved).error();
      traces->card_updated(saved->rows_affected);
    }
    if (auto postponed = store_postponed_cards(db, session); !postponed) return postponed;
    failed_step = session_update_failed;  // what remains is the commit
    return {};
  };
  auto done = co_await pool.run_transaction(work);
  if (traces) traces->wait();
  if (!done) co_return error_with_prefix(failed_step, done.error());
  co_return Result<void>();
}

}  // namespace ornifen::models
