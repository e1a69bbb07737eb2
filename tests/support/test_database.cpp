/*
 * Implements the test helpers by running every pool task on one leaked four-thread asio pool and
 * blocking the caller on a future until the task ends. Failures to connect, migrate or run a
 * statement are reported through GoogleTest. PlannedFaults plans statement faults when it is made
 * and clears them when it ends.
 */
#include "test_database.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <cstdlib>

namespace ornifen::testing {

asio::thread_pool& test_runtime() {
  static auto* runtime = new asio::thread_pool(4);
  return *runtime;
}

void run_to_end(asio::awaitable<void> task) {
  // get() blocks the calling test thread until the coroutine ends and rethrows any exception that
  // escaped it.
  asio::co_spawn(test_runtime(), std::move(task), asio::use_future).get();
}

database::DatabasePool connect_pool(const std::filesystem::path& file,
                                    std::chrono::milliseconds timeout) {
  database::PoolOptions options;
  options.path = file.string();
  options.acquire_timeout = timeout;
  auto pool = run_sync(database::DatabasePool::connect(std::move(options)));
  if (!pool) ADD_FAILURE() << pool.error().text;
  return std::move(pool).value();
}

database::DatabasePool fresh_database() {
  TestFolder folder;
  // The folder is emptied here; the database file stays after the TestFolder object goes out of
  // scope, since it removes files only when it is made.
  auto pool = run_sync(database::DatabasePool::connect({(folder.path() / "db.sqlite").string()}));
  if (!pool) {
    ADD_FAILURE() << pool.error().text;
    // Aborting ends the whole run, since there is no pool to return.
    std::abort();
  }
  // Migrations are applied before any test sees the pool.
  auto migrated = run_sync(database::run_migrations(*pool));
  if (!migrated) {
    ADD_FAILURE() << migrated.error().text;
    std::abort();
  }
  return std::move(pool).value();
}

database::QueryResult sql(const database::DatabasePool& pool, std::string text,
                          std::vector<database::SqlValue> parameters) {
  auto result = run_sync(pool.execute(database::Statement{std::move(text), std::move(parameters)}));
  if (!result) {
    ADD_FAILURE() << result.error().text;
    // An empty result lets the test go on after the failure is recorded.
    return {};
  }
  return std::move(result).value();
}

PlannedFaults::PlannedFaults(std::initializer_list<database::StatementFault> faults) {
  // Faults are planned in the order they are listed.
  for (const database::StatementFault& fault : faults) database::plan_statement_fault(fault);
}

PlannedFaults::~PlannedFaults() { database::clear_statement_faults(); }

}  // namespace ornifen::testing
