#include "database/setup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "common/console.h"
#include "common/debug_text.h"
#include "database/migrations.h"
#include "platform/files.h"

namespace ornifen::database {

asio::awaitable<Result<DatabasePool>> set_up_database(SetupHost host) {
  auto folder = host.app_data_dir(host.config.bundle_identifier);
  if (!folder) co_return error_with_prefix("could not get data_dir: ", folder.error());

  if (auto created = platform::create_folder_all(*folder); !created) {
    co_return error_with_prefix("error creating directory ", created.error());
  }

  const std::filesystem::path path = *folder / "db.sqlite";
  // The two trace locations in this function are fixed locations of the trace format, not
  // positions in this file; they stay as they are when its lines change.
  // The UTF-8 form: the narrow form is the ANSI code page on Windows, which cannot hold
  // every user's folder name (on POSIX systems both are the path's own bytes).
  const std::u8string path_utf8 = path.u8string();
  console::trace("src/database:22:5", "&path",
                 debug_quoted(std::string(path_utf8.begin(), path_utf8.end())));

  // The new file's handle is closed before SQLite opens the file: on POSIX systems closing any
  // descriptor of a file drops every lock the process holds on it, SQLite's included, and
  // another process could then take the write-ahead log for abandoned and delete it while the
  // pool still writes to it.
  {
    auto creation = platform::create_new_file(path);
    if (!creation) co_return error_with_prefix("error creating databse file ", creation.error());
    if (std::holds_alternative<platform::OpenFile>(*creation)) {
      console::progress("database file created");
    } else {
      console::progress("database file already exists");
    }
  }  // a new file's handle closes here

  auto path_text = platform::path_text(path);
  if (!path_text) co_return std::move(path_text).error();

  PoolOptions options;
  options.path = *path_text;
  auto pool = co_await DatabasePool::connect(std::move(options));
  if (!pool) co_return std::move(pool).error();

  console::trace("src/database:54:5", "path.string()", debug_quoted(*path_text));

  if (auto migrated = co_await run_migrations(*pool); !migrated) {
    co_return std::move(migrated).error();
  }
  co_return std::move(pool).value();
}

asio::awaitable<DatabasePool> open_database(SetupHost host) {
  auto pool = co_await set_up_database(std::move(host));
  if (!pool) exit_with_startup_failure(pool.error().text);
  co_return std::move(pool).value();
}

void exit_with_startup_failure(std::string_view message) {
  console::error_line(message);
  std::fflush(nullptr);
  // Other threads keep running; end at once rather than run static destructors under them.
  std::_Exit(101);
}

}  // namespace ornifen::database
