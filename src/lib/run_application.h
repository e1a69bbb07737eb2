// The start-up: hands the web-view host the shell-open plug-in, the set-up hook, the command
// handler and the compiled-in context, builds the application, awaits the database set-up,
// registers the pool as managed state and gives the main thread to the event loop. Run by
// the entry on the main thread; never completes, the event loop ends the process.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

namespace ornifen {

// `startup_runtime` is the start-up's own run time, on which the periodic task runs.
asio::awaitable<void> run_application(asio::any_io_executor startup_runtime);

}  // namespace ornifen
