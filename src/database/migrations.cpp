#include "database/migrations.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>

#include "database/migration_scripts.h"

namespace ornifen::database {
namespace {

// The tables each embedded migration creates (see Migration::created_tables).
const std::map<std::int64_t, std::vector<std::string>>& created_tables_by_version() {
  static const std::map<std::int64_t, std::vector<std::string>> tables = {
      {20240813213139, {"note"}},
      {20240827124551, {"study_sessions", "cards"}},
  };
  return tables;
}

std::string with_table(std::string_view before, std::string_view after) {
  std::string text(before);
  text += kMigrationsTable;
  text += after;
  return text;
}

const std::string& create_table_sql() {
  static const std::string sql = with_table("CREATE TABLE IF NOT EXISTS ", R"( (
    version BIGINT PRIMARY KEY,
    description TEXT NOT NULL,
    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    success BOOLEAN NOT NULL,
    checksum BLOB NOT NULL,
    execution_time BIGINT NOT NULL
);)");
  return sql;
}
const std::string& select_dirty_sql() {
  static const std::string sql =
      with_table("SELECT version FROM ", " WHERE success = false ORDER BY version LIMIT 1");
  return sql;
}
const std::string& select_applied_sql() {
  static const std::string sql = with_table("SELECT version, checksum FROM ", " ORDER BY version");
  return sql;
}
const std::string& insert_sql() {
  static const std::string sql =
      with_table("INSERT INTO ",
                 " ( version, description, success, checksum, execution_time ) "
                 "VALUES ( ?1, ?2, TRUE, ?3, -1 )");
  return sql;
}
const std::string& update_time_sql() {
  static const std::string sql =
      with_table("UPDATE ", " SET execution_time = ?1 WHERE version = ?2");
  return sql;
}

Error general_error(const Error& cause) {
  return error_with_prefix("while executing migrations: ", cause);
}

Result<std::int64_t> read_version(const Row& row) {
  const SqlValue* value = row.find("version");
  if (value == nullptr)
    return Error{"error occurred while decoding column version: no such column"};
  if (auto* integer = std::get_if<std::int64_t>(value)) return *integer;
  return Error{"error occurred while decoding column version: the value is not an integer"};
}

// The stored checksum's bytes; a value of another kind matches no checksum.
std::vector<std::uint8_t> read_checksum(const Row& row) {
  const SqlValue* value = row.find("checksum");
  if (value == nullptr) return {};
  if (auto* blob = std::get_if<SqlBlob>(value)) return blob->bytes;
  if (auto* text = std::get_if<SqlText>(value)) {
    return std::vector<std::uint8_t>(text->bytes.begin(), text->bytes.end());
  }
  return {};
}

asio::awaitable<Result<void>> record(PooledConnection& connection, const Migration& migration) {
  Statement insert{insert_sql(), {}};
  insert.parameters.push_back(sql_integer(migration.version));
  insert.parameters.push_back(sql_text(migration.description));
  insert.parameters.push_back(SqlBlob{migration.checksum});
  auto inserted = co_await connection.execute(std::move(insert));
  if (!inserted) co_return std::move(inserted).error();
  co_return Result<void>();
}

asio::awaitable<Result<void>> set_execution_time(PooledConnection& connection, std::int64_t version,
                                                 std::int64_t nanoseconds) {
  Statement update{update_time_sql(), {}};
  update.parameters.push_back(sql_integer(nanoseconds));
  update.parameters.push_back(sql_integer(version));
  auto updated = co_await connection.execute(std::move(update));
  if (!updated) co_return general_error(updated.error());
  co_return Result<void>();
}

// Ends the run's open transaction without keeping anything of it.
asio::awaitable<void> roll_back(PooledConnection& connection) {
  (void)co_await connection.execute_script("ROLLBACK");
}

// Applies `migration` inside the transaction that the run holds, and commits it.
asio::awaitable<Result<void>> apply(PooledConnection& connection, const Migration& migration) {
  auto start = std::chrono::steady_clock::now();
  if (auto ran = co_await connection.execute_script(migration.sql); !ran) {
    co_await roll_back(connection);
    co_return error_with_prefix(
        "while executing migration " + std::to_string(migration.version) + ": ", ran.error());
  }
  if (auto recorded = co_await record(connection, migration); !recorded) {
    co_await roll_back(connection);
    co_return general_error(recorded.error());
  }
  if (auto committed = co_await connection.execute_script("COMMIT"); !committed) {
    co_await roll_back(connection);
    co_return general_error(committed.error());
  }
  auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  co_return co_await set_execution_time(connection, migration.version,
                                        static_cast<std::int64_t>(elapsed));
}

// Records `migration` as applied without running it, inside the run's transaction: its tables
// are already there.
asio::awaitable<Result<void>> adopt(PooledConnection& connection, const Migration& migration) {
  if (auto recorded = co_await record(connection, migration); !recorded) {
    co_await roll_back(connection);
    co_return general_error(recorded.error());
  }
  if (auto committed = co_await connection.execute_script("COMMIT"); !committed) {
    co_await roll_back(connection);
    co_return general_error(committed.error());
  }
  co_return co_await set_execution_time(connection, migration.version, 0);
}

asio::awaitable<Result<std::set<std::string>>> existing_tables(PooledConnection& connection) {
  Statement list_tables{"SELECT name FROM sqlite_master WHERE type = 'table'", {}};
  auto listed = co_await connection.execute(std::move(list_tables));
  if (!listed) co_return std::move(listed).error();
  std::set<std::string> names;
  for (const Row& row : listed->rows) {
    if (auto* name = row.find("name"); name && std::holds_alternative<SqlText>(*name)) {
      names.insert(std::get<SqlText>(*name).bytes);
    }
  }
  co_return names;
}

// What the run does next, as found inside its transaction.
struct NextStep {
  const Migration* migration = nullptr;  // the first one not yet recorded; none when all are
  bool adopt = false;                    // its tables are there already: record it only
};

// Checks the recorded migrations against `migrations` and finds the first one to apply.
// `tables_made_elsewhere` is filled on the run's first look, when nothing is recorded yet.
asio::awaitable<Result<NextStep>> find_next_step(
    PooledConnection& connection, std::span<const Migration> migrations, bool first_look,
    std::optional<std::set<std::string>>& tables_made_elsewhere) {
  Statement create_table{create_table_sql(), {}};
  if (auto created = co_await connection.execute(std::move(create_table)); !created) {
    co_return general_error(created.error());
  }

  Statement select_dirty{select_dirty_sql(), {}};
  auto dirty = co_await connection.execute(std::move(select_dirty));
  if (!dirty) co_return general_error(dirty.error());
  if (!dirty->rows.empty()) {
    auto version = read_version(dirty->rows.front());
    if (!version) co_return general_error(version.error());
    co_return Error{"migration " + std::to_string(*version) +
                    with_table(" is partially applied; fix and remove row from `", "` table")};
  }

  Statement select_applied{select_applied_sql(), {}};
  auto applied_rows = co_await connection.execute(std::move(select_applied));
  if (!applied_rows) co_return general_error(applied_rows.error());
  std::map<std::int64_t, std::vector<std::uint8_t>> applied;
  for (const Row& row : applied_rows->rows) {
    auto version = read_version(row);
    if (!version) co_return general_error(version.error());
    applied.emplace(*version, read_checksum(row));
  }

  for (const auto& entry : applied) {
    const std::int64_t version = entry.first;
    bool embedded = std::any_of(migrations.begin(), migrations.end(),
                                [&](const Migration& m) { return m.version == version; });
    if (!embedded) {
      co_return Error{"migration " + std::to_string(version) +
                      " was previously applied but is missing in the resolved migrations"};
    }
  }

  // A database with tables but no record of migrations was made elsewhere; what it already
  // holds is taken as applied rather than dropped and made again.
  if (first_look && applied.empty()) {
    auto found = co_await existing_tables(connection);
    if (!found) co_return general_error(found.error());
    tables_made_elsewhere = std::move(found).value();
  }

  for (const Migration& migration : migrations) {
    if (auto recorded = applied.find(migration.version); recorded != applied.end()) {
      if (recorded->second != migration.checksum) {
        co_return Error{"migration " + std::to_string(migration.version) +
                        " was previously applied but has been modified"};
      }
      continue;
    }
    const bool already_made =
        tables_made_elsewhere && !migration.created_tables.empty() &&
        std::all_of(migration.created_tables.begin(), migration.created_tables.end(),
                    [&](const std::string& table) { return tables_made_elsewhere->count(table); });
    co_return NextStep{&migration, already_made};
  }
  co_return NextStep{};
}

asio::awaitable<Result<void>> run_on(PooledConnection& connection,
                                     std::span<const Migration> migrations) {
  // Another copy of the program may be starting on the same file at the same moment. Each
  // step takes the write lock first (waiting within the busy time-out) and only then reads
  // what is recorded, so that of two runs one applies a migration and the other finds it
  // recorded and goes on.
  std::optional<std::set<std::string>> tables_made_elsewhere;
  for (bool first_look = true;; first_look = false) {
    if (auto begun = co_await connection.execute_script("BEGIN IMMEDIATE"); !begun) {
      co_return general_error(begun.error());
    }
    auto next = co_await find_next_step(connection, migrations, first_look, tables_made_elsewhere);
    if (!next) {
      co_await roll_back(connection);
      co_return std::move(next).error();
    }
    if (next->migration == nullptr) {
      // Nothing to apply; only the bookkeeping table may have been made.
      if (auto committed = co_await connection.execute_script("COMMIT"); !committed) {
        co_await roll_back(connection);
        co_return general_error(committed.error());
      }
      co_return Result<void>();
    }
    const Migration& migration = *next->migration;
    if (next->adopt) {
      auto adopted = co_await adopt(connection, migration);
      if (!adopted) co_return adopted;
    } else {
      auto applied = co_await apply(connection, migration);
      if (!applied) co_return applied;
    }
  }
}

}  // namespace

const std::vector<Migration>& embedded_migrations() {
  static const std::vector<Migration> migrations = [] {
    std::vector<Migration> list;
    for (const MigrationScript& script : migration_scripts()) {
      Migration migration{script.version,
                          std::string(script.description),
                          std::string(script.sql),
                          std::vector<std::uint8_t>(script.checksum.begin(), script.checksum.end()),
                          {}};
      if (auto tables = created_tables_by_version().find(script.version);
          tables != created_tables_by_version().end()) {
        migration.created_tables = tables->second;
      }
      list.push_back(std::move(migration));
    }
    return list;
  }();
  return migrations;
}

asio::awaitable<Result<void>> run_migrations(const DatabasePool& pool,
                                             std::span<const Migration> migrations) {
  // One connection serves the whole run; it goes back to the pool when the run ends.
  auto connection = co_await pool.acquire();
  if (!connection) co_return general_error(connection.error());
  co_return co_await run_on(*connection, migrations);
}

asio::awaitable<Result<void>> run_migrations(const DatabasePool& pool) {
  co_return co_await run_migrations(pool, embedded_migrations());
}

}  // namespace ornifen::database
