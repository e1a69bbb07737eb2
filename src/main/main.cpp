// The program's entry: names the main thread, builds the start-up's run time and runs the
// start-up on the main thread until the event loop ends the process.
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <exception>
#include <memory>
#include <string>

#include "database/setup.h"
#include "lib/run_application.h"
#include "platform/broken_pipe.h"
#include "platform/standard_streams.h"
#include "platform/thread_name.h"

namespace ornifen {
namespace {

asio::awaitable<void> async_main_body(asio::any_io_executor startup_runtime) {
  co_await run_application(std::move(startup_runtime));
}

std::string description_of(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

// Builds the start-up's run time (multi-threaded, with I/O and timers; its workers run the
// periodic task) and blocks the main thread on the start-up: the main thread polls the
// start-up and parks between polls, as the window's event loop must run on it.
int program_entry() {
  std::unique_ptr<asio::thread_pool> runtime;
  try {
    runtime = std::make_unique<asio::thread_pool>();
  } catch (const std::exception& error) {
    database::exit_with_startup_failure(std::string("Failed building the Runtime: ") +
                                        error.what());
  }

  asio::io_context main_thread;
  asio::co_spawn(
      main_thread, async_main_body(runtime->get_executor()), [](std::exception_ptr failure) {
        if (failure)
          database::exit_with_startup_failure("the start-up failed: " + description_of(failure));
      });
  main_thread.run();
  // The start-up never completes: the event loop ends the process.
  return 101;
}

int process_entry(int, char**) {
  platform::attach_missing_standard_streams();
  platform::write_line_ends_unchanged();
  platform::name_current_thread("main");
  platform::report_broken_pipes_as_errors();
  try {
    return program_entry();
  } catch (const std::exception& error) {
    database::exit_with_startup_failure(std::string("the start-up failed: ") + error.what());
  } catch (...) {
    database::exit_with_startup_failure("the start-up failed");
  }
}

}  // namespace
}  // namespace ornifen

int main(int argc, char** argv) { return ornifen::process_entry(argc, argv); }
