/*
 * Ignoring SIGPIPE makes such writes fail with EPIPE instead.
 */
#include <csignal>

#include "platform/broken_pipe.h"

namespace ornifen::platform {

void report_broken_pipes_as_errors() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace ornifen::platform
