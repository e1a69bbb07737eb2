// Makes a write to a pipe whose reader has gone fail with an error the writer sees, instead
// of ending the process. Called once by the entry.
#pragma once

namespace ornifen::platform {

void report_broken_pipes_as_errors();

}  // namespace ornifen::platform
