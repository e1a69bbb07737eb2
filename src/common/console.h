// Progress lines (standard output) and debug traces (standard error). Each line is written
// as one unit, so lines from concurrent tasks never interleave. Any module may use it.
#pragma once

#include <string_view>

namespace ornifen::console {

// Writes `line` and a line end to standard output, then flushes.
void progress(std::string_view line);

// Writes `line` and a line end to standard error, then flushes.
void error_line(std::string_view line);

// Writes "[<location>] <expression> = <value>" and a line end to standard error, where
// `location` is "module/path:line:column" and `value` is already in its debug form.
void trace(std::string_view location, std::string_view expression, std::string_view value);

}  // namespace ornifen::console
