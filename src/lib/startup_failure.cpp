#include "lib/startup_failure.h"

#include <cstdio>
#include <cstdlib>

#include "common/console.h"

namespace ornifen {

void stop_startup(std::string_view message) {
  console::error_line(message);
  std::fflush(nullptr);
  // The run times' threads are still running: end at once, without static destructors.
  std::_Exit(kStartupFailureExitCode);
}

}  // namespace ornifen
