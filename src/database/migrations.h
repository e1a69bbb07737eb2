// The schema migrations compiled into the program and their runner. open_database runs them
// once per start, after the pool's first connection is open; tests may run their own list.
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "database/pool.h"

namespace ornifen::database {

// The bookkeeping table that records applied migrations; its name never changes.
inline constexpr std::string_view kMigrationsTable = "_ornifen_migrations";

struct Migration {
  std::int64_t version;
  std::string description;
  std::string sql;                     // an exact byte string, run and hashed unchanged
  std::vector<std::uint8_t> checksum;  // SHA-384 of `sql`
  // Tables that this migration creates. A database that records no migration yet but
  // already holds all of them was made by this migration elsewhere: it is recorded as
  // applied instead of being run again (the first script drops `note`).
  std::vector<std::string> created_tables;
};

// The embedded migrations, ascending by version.
const std::vector<Migration>& embedded_migrations();

// Brings the database up to date: checks the recorded migrations against `migrations`
// (ascending by version), then applies each one not yet recorded in a transaction of its
// own. Yields the first failure's text.
asio::awaitable<Result<void>> run_migrations(const DatabasePool& pool,
                                             std::span<const Migration> migrations);
asio::awaitable<Result<void>> run_migrations(const DatabasePool& pool);

}  // namespace ornifen::database
