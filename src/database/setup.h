// The database set-up of the program and of the headless test host: creates the data folder
// and db.sqlite, opens the connection pool, runs the embedded migrations and returns the
// pool. Called once per process by a start-up, before any command can arrive.
//
//   database::SetupHost host{config::app_config()};
//   database::DatabasePool pool = co_await database::open_database(host);
#pragma once

#include <asio/awaitable.hpp>
#include <filesystem>
#include <functional>
#include <string_view>

#include "common/result.h"
#include "config/app_config.h"
#include "database/pool.h"
#include "platform/data_dir.h"

namespace ornifen::database {

// What the set-up borrows from the host application: the compiled-in configuration and the
// host's path resolver, which gives the application data folder for an identifier.
// (A constructor rather than an aggregate: GCC 12 mishandles aggregate temporaries in
// co_await expressions, as in `co_await open_database({config})`.)
struct SetupHost {
  using DataDirResolver =
      std::function<Result<std::filesystem::path>(std::string_view bundle_identifier)>;
  SetupHost(const config::AppConfig& config, DataDirResolver app_data_dir = platform::app_data_dir)
      : config(config), app_data_dir(std::move(app_data_dir)) {}

  const config::AppConfig& config;
  DataDirResolver app_data_dir;
};

// The set-up, step by step, writing its progress and debug lines; yields the pool, or the
// failed step's message.
asio::awaitable<Result<DatabasePool>> set_up_database(SetupHost host);

// set_up_database, ending the process on failure: the message goes to standard error as one
// line and the exit status is 101. Returns only on success.
asio::awaitable<DatabasePool> open_database(SetupHost host);

// Ends the process as a failed start-up step does: `message` on standard error, status 101.
[[noreturn]] void exit_with_startup_failure(std::string_view message);

}  // namespace ornifen::database
