// The program's one background task: "Running periodic task..." on standard output at once
// and then every 10 seconds, for as long as the process lives. The set-up hook
// spawn_periodic_task starts it on the start-up's run time once the window exists.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "common/result.h"
#include "host/application.h"

namespace ornifen {

asio::awaitable<void> periodic_task();

// The set-up hook: spawns periodic_task detached on `runtime` and succeeds.
struct SpawnPeriodicTask {
  asio::any_io_executor runtime;
  Result<void> operator()(host::Application&) const;
};

}  // namespace ornifen
