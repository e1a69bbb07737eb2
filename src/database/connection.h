// Inside the database module only: one SQLite connection served by a thread of its own.
// The thread alone touches the sqlite3 handle; work is handed to it as jobs through a
// queue, and each job reports its result through the callback it carries.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "common/result.h"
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
  explicit Session(std::atomic<bool>* alive = nullptr) : alive_(alive) {}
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

  std::atomic<bool>* alive_ = nullptr;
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
  static void open(std::string path,
                   std::function<void(Result<std::unique_ptr<ConnectionWorker>>)> done);

  // Queues `job`; it runs on the worker thread after the jobs queued before it.
  void submit(Job job);

  // Whether the worker still serves an open connection.
  bool alive() const;

  // Stops the worker after its current job; jobs still queued are dropped.
  ~ConnectionWorker();

 private:
  struct Shared;
  ConnectionWorker();
  std::shared_ptr<Shared> shared_;
};

}  // namespace ornifen::database
