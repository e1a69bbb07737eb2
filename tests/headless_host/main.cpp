// The headless host: runs the same database set-up as the program (same data folder, same
// lines, same exit codes), then serves standard input line by line until it ends, and exits
// with status 0. Test tooling for the native side without a window.
#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <iostream>
#include <optional>
#include <string>

#include "command_lines.h"
#include "config/app_config.h"
#include "database/setup.h"
#include "platform/standard_streams.h"
#include "request_lines.h"

namespace {

using ornifen::database::DatabasePool;

// The database set-up, awaited on the start-up's run time; ends the process with status 101
// on failure, as the program does.
DatabasePool set_up(asio::thread_pool& runtime) {
  auto setup = []() -> asio::awaitable<std::optional<DatabasePool>> {
    co_return co_await ornifen::database::open_database({ornifen::config::app_config()});
  };
  auto pool = asio::co_spawn(runtime, setup(), asio::use_future);
  return *pool.get();
}

constexpr std::size_t kKeptLineBytes = std::size_t{1} << 20;

}  // namespace

int main() {
  // Started like the program: possibly without standard streams, lines ending in "\n".
  ornifen::platform::attach_missing_standard_streams();
  ornifen::platform::write_line_ends_unchanged();
  // Requests are read through a buffer of the C++ stream's own: kept in step with C's streams,
  // it would hold one character at a time, and a request that stores a long note is tens of
  // megabytes. Nothing here writes through the C++ streams.
  std::ios::sync_with_stdio(false);
  // The set-up is one task that awaits the database: one thread serves it.
  asio::thread_pool startup_runtime(1);
  DatabasePool pool = set_up(startup_runtime);

  ornifen::headless::CommandLineServer server(std::move(pool));
  ornifen::headless::RequestLines requests(*std::cin.rdbuf());
  std::string line;
  while (requests.next(line)) {
    server.serve(line);
    // A long request's text is not kept while its command runs and the host waits for more.
    if (line.capacity() > kKeptLineBytes) std::string().swap(line);
  }
  server.wait_until_answered();
  return 0;
}
