/*
 * Loops on the given executor: it writes the progress line, then waits ten seconds on a steady
 * timer. The loop ends only when the line cannot be written, after reporting why.
 */
#include "lib/periodic_task.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>

#include "common/console.h"

namespace ornifen {

asio::awaitable<void> periodic_task() {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    if (const std::error_code failed = console::progress_checked("Running periodic task...")) {
      console::error_line("The periodic task stopped: its line could not be written: " +
                          failed.message());
      co_return;
    }
    // The wait counts from after the write, so each period is ten seconds plus the time the write
    // took.
    timer.expires_after(std::chrono::seconds(10));
    co_await timer.async_wait(asio::use_awaitable);
  }
}

Result<void> SpawnPeriodicTask::operator()(host::Application&) const {
  asio::co_spawn(runtime, periodic_task(), asio::detached);
  return {};
}

}  // namespace ornifen
