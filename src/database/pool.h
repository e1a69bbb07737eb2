// DatabasePool: the shared handle to the pool of SQLite connections on db.sqlite.
// Copies share one pool. Usable from any thread; every operation is an Asio awaitable that
// may be awaited from a coroutine on any run time (the start-up's or the host's). Each
// connection is served by a worker thread of its own, which alone touches its handle.
// Every operation completes exactly once: with its result or its failure. Failures carry the access
// layer's texts, e.g.
//   "error returned from database: (code: 5) database is locked"
//   "pool timed out while waiting for an open connection"
// A write is acknowledged only while db.sqlite is still the file the pool opened, with its
// write-ahead log beside it. Once it was found deleted or replaced, that write and every later
// operation fail with "error returned from database: (code: 1032) the database file was moved
// or deleted while the program ran; restart the program".
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "common/result.h"
#include "database/sql.h"

namespace ornifen::database {

// The program uses the defaults; tests may shorten the acquire time-out. Every connection
// opens read-write (creating the file), with a private cache and no locking inside the
// handle, extended result codes, a 5 s busy time-out, a cache of 100 prepared statements,
// and before it enters the pool runs "PRAGMA auto_vacuum = INCREMENTAL; " (only where the
// file's mode differs: it takes the write lock) and "PRAGMA journal_mode = WAL;
// PRAGMA foreign_keys = ON; ", so that a new connection reads while another process writes.
struct PoolOptions {
  std::string path;  // plain file path, not a URI
  std::size_t max_connections = 10;
  std::chrono::milliseconds acquire_timeout = std::chrono::seconds(30);
  // How long the pool must have been quiet after writes before the write-ahead log is copied
  // into the file (a passive checkpoint), so that the file alone holds what was stored.
  std::chrono::milliseconds quiet_before_checkpoint = std::chrono::seconds(3);
};

class PoolState;  // defined by the implementation
class PooledConnection;

class DatabasePool {
 public:
  // Creates the pool and opens its first connection (settings batch included), bounded by
  // the acquire time-out.
  static asio::awaitable<Result<DatabasePool>> connect(PoolOptions options);

  // Acquires a connection, runs one statement on it and gives the connection back.
  asio::awaitable<Result<QueryResult>> execute(Statement statement) const;

  // Acquires a connection and hands `work` to its worker as one job, so its statements run
  // back to back without a hand-off each; the connection goes back afterwards. Yields the
  // work's own result, or the acquire's failure.
  asio::awaitable<Result<void>> run_batch(UnitOfWork work) const;
  // The same inside one transaction (BEGIN IMMEDIATE ... COMMIT): when the work fails, or the
  // begin or the commit does, nothing of it is stored. Yields the first failure.
  asio::awaitable<Result<void>> run_transaction(UnitOfWork work) const;

  // Acquires a connection for several statements (a transaction, the migrations run).
  // An idle connection is handed out when nobody waits, else a new one is opened while fewer
  // than the maximum exist, else the caller waits in a first-come-first-served queue; it
  // fails after the acquire time-out. Connections are never closed for idleness or age.
  asio::awaitable<Result<PooledConnection>> acquire() const;

  // Connections open or being opened.
  std::size_t open_connections() const;

  // Copies the whole write-ahead log into the file and empties it, waiting a few seconds at
  // most, so that the file alone holds every write; the pool stays open. For the host, when
  // the window closes before the process ends. Any thread; blocks the caller.
  void checkpoint_before_exit() const;

 private:
  explicit DatabasePool(std::shared_ptr<PoolState> state) : state_(std::move(state)) {}
  std::shared_ptr<PoolState> state_;
  friend class PoolState;
};

// A connection lent by the pool; it returns to the pool when destroyed. Move-only.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&&) noexcept;
  PooledConnection& operator=(PooledConnection&&) noexcept;
  ~PooledConnection();

  asio::awaitable<Result<QueryResult>> execute(Statement statement);
  // Runs a script of several statements without parameters (sqlite3_exec-style).
  asio::awaitable<Result<void>> execute_script(std::string sql);

 private:
  friend class PoolState;
  struct Lease;
  explicit PooledConnection(std::unique_ptr<Lease> lease);
  std::unique_ptr<Lease> lease_;
};

}  // namespace ornifen::database
