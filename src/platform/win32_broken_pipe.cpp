#include "platform/broken_pipe.h"

namespace ornifen::platform {

// Windows raises no signal for a pipe whose reader has gone: the write itself fails
// (ERROR_NO_DATA, seen by the C library as EPIPE or EINVAL), which is what the writer needs.
void report_broken_pipes_as_errors() {}

}  // namespace ornifen::platform
