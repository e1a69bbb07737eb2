// Inside the database module only: one SQLite connection served by a thread of its own.
// The thread alone touches the sqlite3 handle; work is handed to it as jobs through a
// queue, and each job reports its result through the callback it carries.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/result.h"
#include "database/file_guard.h"
#include "database/sql.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ornifen::database {

// The text of every SQLite failure: "error returned from database: (code: <n>) <message>".
Error database_error(int extended_code, std::string_view message);

// The sqlite3 handle and its prepared-statement cache; lives on the worker thread.
class Session final : public StatementRunner {
 public:
  // `alive`, when given, turns false as soon as the handle is closed, for the pool to see.
  // With a `guard`, a commit goes through only while the file is still the one the pool
  // opened, and once the guard has settled the file is opened without being created.
  explicit Session(std::atomic<bool>* alive = nullptr, std::shared_ptr<FileGuard> guard = nullptr)
      : alive_(alive), guard_(std::move(guard)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Opens `path` with the pool's open mode and runs the settings batch.
  Result<void> open(const std::string& path);
  bool is_open() const { return db_ != nullptr; }

  // One statement with its parameters; its prepared form is kept in the cache.
  Result<QueryResult> execute(const Statement& statement) override;
  Result<void> visit_rows(const Statement& statement, const RowVisitor& visit) override;
  // Several statements without parameters, run in order until one fails.
  Result<void> execute_script(const std::string& sql);

  // Runs `work`; a transaction that it leaves open is rolled back.
  Result<void> run_batch(const UnitOfWork& work);
  // Runs `work` between BEGIN IMMEDIATE and COMMIT; on any failure nothing of it stays.
  Result<void> run_transaction(const UnitOfWork& work) override;

  // Copies the write-ahead log into the file: passive takes what it can without waiting;
  // truncate waits (within the busy time-out) for the writers and readers, copies all of it
  // and empties the log.
  enum class Checkpoint { passive, truncate };
  Result<void> checkpoint(Checkpoint kind);

 private:
  struct CachedStatement {
    sqlite3_stmt* handle = nullptr;
    std::shared_ptr<const std::vector<std::string>> column_names;
  };
  Error last_error() const;
  Result<void> apply_settings();
  // Ends an open transaction without keeping its changes; a connection that cannot leave
  // its transaction is closed, so the pool never lends it out again.
  void roll_back();
  Result<CachedStatement*> prepare_cached(const std::string& sql);
  // Runs one statement; its rows go to `visit`, or are copied into the result without one.
  Result<QueryResult> run_statement(const Statement& statement, const RowVisitor* visit);
  void close();
  // Whether the file is still the one the pool opened, with its log beside it; marks the
  // guard when it is not.
  bool file_in_place();
  // The same before a commit, looking at the file only when the path may have changed since
  // this connection last looked.
  bool file_in_place_for_commit();
  static int before_commit(void* session);

  std::atomic<bool>* alive_ = nullptr;
  std::shared_ptr<FileGuard> guard_;
  bool in_wal_mode_ = false;  // the settings batch has run
  // The guard's count of changes when this connection last found the file in place.
  std::optional<std::uint64_t> looked_at_changes_;
  sqlite3* db_ = nullptr;
  // Least recently used first; at most kStatementCacheCapacity entries.
  std::list<std::pair<std::string, CachedStatement>> cache_;
  std::unordered_map<std::string, decltype(cache_)::iterator> cache_index_;
};

class ConnectionWorker {
 public:
  using Job = std::function<void(Session&)>;

  // Starts a worker, opens the connection on it and hands the worker to `done`, or the
  // failure (the worker then ends). `done` runs on the worker thread.
  static void open(std::string path, std::shared_ptr<FileGuard> guard,
                   std::function<void(Result<std::unique_ptr<ConnectionWorker>>)> done);

  // Queues `job`; it runs on the worker thread after the jobs queued before it.
  void submit(Job job);

  // Whether the worker still serves an open connection.
  bool alive() const;

  // Stops the worker after its current job; jobs still queued are dropped.
  ~ConnectionWorker();

 private:
  struct Shared;
  explicit ConnectionWorker(std::shared_ptr<FileGuard> guard);
  std::shared_ptr<Shared> shared_;
};

}  // namespace ornifen::database
