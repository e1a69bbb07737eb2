// A connection's states.
//
// The worker (its thread and job queue; the queue and `stopping` under its mutex):
//
//   starting ── open job: opened ─────► serving ── a job closed the session ──► ended
//       │                                  │
//       └── open job: failed ──► ended     └── ~ConnectionWorker ──► stopping ──► ended
//
// While starting the worker owns itself; the open job hands it to the pool, or ends it. In
// stopping the current job runs to its end and the queued jobs are dropped unrun; the pool
// never destroys a worker that has jobs queued. `alive` turns false in ended, and the pool
// reads it before it lends the connection again. Only the worker thread touches the Session.
//
// The session, between jobs always outside a transaction:
//
//   no transaction ── BEGIN IMMEDIATE (run_transaction) ──► in a transaction
//   in a transaction ── COMMIT ──► no transaction
//   in a transaction ── failure ── ROLLBACK (roll_back) ──► no transaction
//   in a transaction ── the ROLLBACK fails ──► closed (the worker ends)
//
// A batch that leaves a transaction open is rolled back the same way. Transactions that a
// lease opens with its own statements (the migrations) are ended by that lease's owner.
#include "database/connection.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "database/file_layer.h"
#include "database/statement_faults.h"

namespace ornifen::database {
namespace {

constexpr std::size_t kStatementCacheCapacity = 100;
constexpr int kBusyTimeoutMilliseconds = 5000;

// Read and write, a private cache, no locking inside the handle (only the worker thread uses
// it); the name is a plain path, never a URI. Only connections opened before the guard has
// settled (the set-up's) may create the file: one opened later would otherwise make an empty
// database where the file was deleted.
constexpr int kOpenExistingFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;

// Run on every new connection before it enters the pool. On a new, empty file the first
// statement makes it a database with incremental auto-vacuum. Setting auto_vacuum always
// takes the write lock, even when it changes nothing, so it runs only where the file's mode
// differs: a connection opened while another process writes must not wait for that writer.
// On a file already in WAL mode the other two take no write lock.
constexpr const char* kAutoVacuumQuery = "PRAGMA auto_vacuum";
constexpr std::int64_t kIncrementalAutoVacuum = 2;
constexpr const char* kAutoVacuumSetting = "PRAGMA auto_vacuum = INCREMENTAL; ";
constexpr const char* kOtherSettings = "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; ";

// Whether `rest` holds anything but white space and comments.
bool holds_more_sql(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size()) {
    char c = rest[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == ';') {
      ++i;
    } else if (rest.substr(i, 2) == "--") {
      std::size_t end = rest.find('\n', i);
      i = end == std::string_view::npos ? rest.size() : end + 1;
    } else if (rest.substr(i, 2) == "/*") {
      std::size_t end = rest.find("*/", i + 2);
      i = end == std::string_view::npos ? rest.size() : end + 2;
    } else {
      return true;
    }
  }
  return false;
}

// A view into SQLite's own buffers, valid until the statement steps again or is reset.
SqlValueView column_view(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return {SqlType::integer, sqlite3_column_int64(statement, column), 0, {}};
    case SQLITE_FLOAT:
      return {SqlType::real, 0, sqlite3_column_double(statement, column), {}};
    case SQLITE_TEXT: {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      return {SqlType::text, 0, 0, text ? std::string_view(text, size) : std::string_view()};
    }
    case SQLITE_BLOB: {
      auto bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      return {SqlType::blob, 0, 0, bytes ? std::string_view(bytes, size) : std::string_view()};
    }
    default:
      return {};
  }
}

SqlValue owned_value(const SqlValueView& view) {
  switch (view.type) {
    case SqlType::integer:
      return view.integer;
    case SqlType::real:
      return view.real;
    case SqlType::text:
      return SqlText{std::string(view.bytes)};
    case SqlType::blob: {
      auto bytes = reinterpret_cast<const std::uint8_t*>(view.bytes.data());
      return SqlBlob{std::vector<std::uint8_t>(bytes, bytes + view.bytes.size())};
    }
    case SqlType::null:
      break;
  }
  return SqlNull{};
}

// Texts and blobs are bound in place, not copied: the statement's parameters outlive its
// steps, and every run clears the bindings before it returns.
int bind_value(sqlite3_stmt* statement, int index, const SqlValue& value) {
  struct Binder {
    sqlite3_stmt* statement;
    int index;
    int operator()(const SqlNull&) const { return sqlite3_bind_null(statement, index); }
    int operator()(std::int64_t v) const { return sqlite3_bind_int64(statement, index, v); }
    int operator()(double v) const { return sqlite3_bind_double(statement, index, v); }
    int operator()(const SqlText& v) const { return text(v.bytes); }
    int operator()(const SqlTextView& v) const { return text(v.bytes); }
    int text(std::string_view bytes) const {
      return sqlite3_bind_text64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
    }
    int operator()(const SqlBlob& v) const {
      // A zero-length blob still binds as a blob, not as NULL.
      return v.bytes.empty() ? sqlite3_bind_zeroblob(statement, index, 0)
                             : sqlite3_bind_blob64(statement, index, v.bytes.data(), v.bytes.size(),
                                                   SQLITE_STATIC);
    }
  };
  return std::visit(Binder{statement, index}, value);
}

}  // namespace

Error database_error(int extended_code, std::string_view message) {
  std::string text = "error returned from database: (code: ";
  text += std::to_string(extended_code);
  text += ") ";
  text += message;
  return Error{std::move(text)};
}

namespace {
// A planned fault reads as SQLite words it when the code is reported without more detail.
Error injected_error(int result_code) {
  return database_error(result_code, sqlite3_errstr(result_code));
}
}  // namespace

Session::~Session() { close(); }

void Session::close() {
  for (auto& entry : cache_) sqlite3_finalize(entry.second.handle);
  cache_.clear();
  cache_index_.clear();
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  if (alive_ != nullptr) *alive_ = false;
}

Error Session::last_error() const {
  const int code = sqlite3_extended_errcode(db_);
  // A commit that before_commit turned back.
  if (code == SQLITE_CONSTRAINT_COMMITHOOK && guard_ && guard_->moved()) return moved_file_error();
  return database_error(code, sqlite3_errmsg(db_));
}

Result<void> Session::open(const std::string& path) {
  if (guard_ && guard_->moved()) return moved_file_error();
  const bool settled = guard_ && guard_->settled();
  const int flags = settled ? kOpenExistingFlags : kOpenExistingFlags | SQLITE_OPEN_CREATE;
  const auto found_moved = [&] {
    if (!settled || guard_->path_names_the_file()) return false;
    guard_->mark_moved();
    return true;
  };
  sqlite3* db = nullptr;
  const std::string layer = file_layer();
  int code = sqlite3_open_v2(path.c_str(), &db, flags, layer.empty() ? nullptr : layer.c_str());
  if (code != SQLITE_OK) {
    Error error = db ? database_error(sqlite3_extended_errcode(db), sqlite3_errmsg(db))
                     : database_error(code, sqlite3_errstr(code));
    sqlite3_close_v2(db);
    if (found_moved()) return moved_file_error();
    return error;
  }
  db_ = db;
  // Opened, but perhaps a file put in the place of the pool's: its writes would share the
  // pool's write-ahead log without sharing its locks.
  if (found_moved()) {
    close();
    return moved_file_error();
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
  if (guard_) sqlite3_commit_hook(db_, &Session::before_commit, this);
  if (auto settings = apply_settings(); !settings) {
    close();
    return settings;
  }
  in_wal_mode_ = true;
  return {};
}

bool Session::file_in_place() {
  if (guard_->moved()) return false;
  // SQLite's own look: whether the path still names the file this handle has open. (It tells
  // nothing of the write-ahead log, which SQLite opens without locks of its own.)
  int moved = 0;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
  if (moved == 0 && (!in_wal_mode_ || guard_->log_is_there())) return true;
  guard_->mark_moved();
  return false;
}

bool Session::file_in_place_for_commit() {
  if (guard_->moved()) return false;
  // Each connection looks for itself: SQLite's look tells of the file that this handle has open.
  const std::uint64_t changes = guard_->changes_so_far();
  if (changes == looked_at_changes_) return true;
  if (!file_in_place()) return false;
  if (in_wal_mode_) looked_at_changes_ = changes;
  return true;
}

// SQLite's commit hook: a non-zero answer turns the commit into a rollback, before anything
// of the transaction reaches the log.
int Session::before_commit(void* session) {
  auto* self = static_cast<Session*>(session);
  if (!self->file_in_place_for_commit()) return 1;
  self->guard_->note_commit();
  return 0;
}

Result<void> Session::checkpoint(Checkpoint kind) {
  if (db_ == nullptr) return database_error(SQLITE_MISUSE, "the connection is closed");
  if (guard_ && !file_in_place()) return moved_file_error();
  const int mode =
      kind == Checkpoint::truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, mode, nullptr, nullptr) != SQLITE_OK) {
    return last_error();
  }
  return {};
}

Result<void> Session::apply_settings() {
  auto mode = execute(Statement(kAutoVacuumQuery));
  if (!mode) return std::move(mode).error();
  const bool incremental = !mode->rows.empty() && !mode->rows.front().values().empty() &&
                           mode->rows.front().values().front() == SqlValue(kIncrementalAutoVacuum);
  if (!incremental) {
    if (auto set = execute_script(kAutoVacuumSetting); !set) return set;
  }
  return execute_script(kOtherSettings);
}

Result<Session::CachedStatement*> Session::prepare_cached(const std::string& sql) {
  // A unit of work often runs one statement many times in a row: the most recently used one
  // is found without hashing its text.
  if (!cache_.empty() && cache_.back().first == sql) return &cache_.back().second;
  if (auto found = cache_index_.find(sql); found != cache_index_.end()) {
    cache_.splice(cache_.end(), cache_, found->second);  // now the most recently used
    return &found->second->second;
  }
  sqlite3_stmt* handle = nullptr;
  const char* tail = nullptr;
  int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &handle, &tail);
  if (code != SQLITE_OK) return last_error();
  if (tail != nullptr && holds_more_sql(std::string_view(tail, sql.data() + sql.size() - tail))) {
    sqlite3_finalize(handle);
    return database_error(SQLITE_MISUSE, "a statement may hold only one SQL statement");
  }
  if (cache_.size() >= kStatementCacheCapacity) {
    sqlite3_finalize(cache_.front().second.handle);
    cache_index_.erase(cache_.front().first);
    cache_.pop_front();
  }
  cache_.emplace_back(sql, CachedStatement{handle, nullptr});
  cache_index_[sql] = std::prev(cache_.end());
  return &cache_.back().second;
}

Result<QueryResult> Session::execute(const Statement& statement) {
  return run_statement(statement, nullptr);
}

Result<void> Session::visit_rows(const Statement& statement, const RowVisitor& visit) {
  auto ran = run_statement(statement, &visit);
  if (!ran) return std::move(ran).error();
  return {};
}

Result<QueryResult> Session::run_statement(const Statement& statement, const RowVisitor* visit) {
  if (db_ == nullptr) return database_error(SQLITE_MISUSE, "the connection is closed");
  auto prepared = prepare_cached(statement.sql);
  if (!prepared) return std::move(prepared).error();
  QueryResult result;
  sqlite3_stmt* handle = (*prepared)->handle;
  if (handle == nullptr) return result;  // only white space or comments

  // Leave the statement reset and unbound whatever happens, so that it holds no read lock.
  struct ResetOnExit {
    sqlite3_stmt* handle;
    ~ResetOnExit() {
      sqlite3_reset(handle);
      sqlite3_clear_bindings(handle);
    }
  } reset{handle};

  for (std::size_t i = 0; i < statement.parameters.size(); ++i) {
    if (bind_value(handle, static_cast<int>(i + 1), statement.parameters[i]) != SQLITE_OK) {
      return last_error();
    }
  }
  // Only a statement that changed rows reports a count (sqlite3_changes keeps the count of
  // the last statement that did, whatever ran since).
  if (auto fault = planned_fault_for_step(statement.sql)) return injected_error(*fault);
  const sqlite3_int64 total_before = sqlite3_total_changes64(db_);
  int columns = sqlite3_column_count(handle);
  std::shared_ptr<const std::vector<std::string>> names;
  std::vector<SqlValueView> views(static_cast<std::size_t>(columns));
  while (true) {
    int code = sqlite3_step(handle);
    if (code == SQLITE_DONE) break;
    if (code != SQLITE_ROW) return last_error();
    if (!names) {
      auto list = std::make_shared<std::vector<std::string>>();
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(handle, c);
        list->emplace_back(name ? name : "");
      }
      names = std::move(list);
    }
    for (int c = 0; c < columns; ++c) views[static_cast<std::size_t>(c)] = column_view(handle, c);
    if (visit != nullptr) {
      if (auto visited = (*visit)(RowView(*names, views)); !visited) {
        return std::move(visited).error();
      }
      continue;
    }
    std::vector<SqlValue> values;
    values.reserve(views.size());
    for (const SqlValueView& view : views) values.push_back(owned_value(view));
    result.rows.emplace_back(names, std::move(values));
  }
  if (sqlite3_total_changes64(db_) != total_before) {
    result.rows_affected = static_cast<std::uint64_t>(sqlite3_changes64(db_));
  }
  result.last_insert_rowid = sqlite3_last_insert_rowid(db_);
  return result;
}

Result<void> Session::execute_script(const std::string& sql) {
  if (db_ == nullptr) return database_error(SQLITE_MISUSE, "the connection is closed");
  if (auto fault = planned_fault_for_step(sql)) return injected_error(*fault);
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return last_error();
  return {};
}

void Session::roll_back() {
  if (db_ == nullptr || sqlite3_get_autocommit(db_) != 0) return;
  (void)execute(Statement("ROLLBACK"));
  if (sqlite3_get_autocommit(db_) == 0) close();
}

Result<void> Session::run_batch(const UnitOfWork& work) {
  Result<void> outcome = work(*this);
  roll_back();
  return outcome;
}

Result<void> Session::run_transaction(const UnitOfWork& work) {
  // IMMEDIATE takes the write lock up front (waiting within the busy time-out), so the work
  // never fails half-way for want of it.
  if (auto begun = execute(Statement("BEGIN IMMEDIATE")); !begun) return std::move(begun).error();
  Result<void> outcome = work(*this);
  if (outcome) {
    auto committed = execute(Statement("COMMIT"));
    if (committed) return outcome;
    outcome = std::move(committed).error();
  }
  // SQLite has already rolled back after some failures (a full disk, an I/O error).
  roll_back();
  return outcome;
}

struct ConnectionWorker::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  std::atomic<bool> alive{true};
  std::thread thread;
};

ConnectionWorker::ConnectionWorker(std::shared_ptr<FileGuard> guard)
    : shared_(std::make_shared<Shared>()) {
  // The thread keeps the shared part alive, so the worker may be destroyed from anywhere,
  // even from one of its own jobs.
  shared_->thread = std::thread([shared = shared_, guard = std::move(guard)]() mutable {
    Session session(&shared->alive, std::move(guard));
    while (true) {
      Job job;
      {
        std::unique_lock lock(shared->mutex);
        shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
        if (shared->stopping) break;
        job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
      }
      job(session);
      job = nullptr;
      if (!session.is_open()) shared->alive = false;
    }
    shared->alive = false;
    std::deque<Job> dropped;
    {
      std::lock_guard lock(shared->mutex);
      dropped.swap(shared->jobs);
    }
  });
}

ConnectionWorker::~ConnectionWorker() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_one();
  if (shared_->thread.get_id() == std::this_thread::get_id()) {
    shared_->thread.detach();
  } else {
    shared_->thread.join();
  }
}

void ConnectionWorker::open(std::string path, std::shared_ptr<FileGuard> guard,
                            std::function<void(Result<std::unique_ptr<ConnectionWorker>>)> done) {
  // The worker owns itself until the open job hands it over (or ends it on failure).
  auto* worker = new ConnectionWorker(std::move(guard));
  worker->submit([worker, path = std::move(path), done = std::move(done)](Session& session) {
    std::unique_ptr<ConnectionWorker> owned(worker);
    if (auto opened = session.open(path); !opened) {
      done(opened.error());
      return;  // `owned` ends the worker; it stops after this job
    }
    done(std::move(owned));
  });
}

void ConnectionWorker::submit(Job job) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(std::move(job));
  }
  shared_->wake.notify_one();
}

bool ConnectionWorker::alive() const { return shared_->alive; }

}  // namespace ornifen::database
