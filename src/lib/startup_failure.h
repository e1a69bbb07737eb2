// Ends the process when a start-up step fails: the step's message on standard error, then
// exit status 101. Nothing is undone. Used by the entry and the start-up.
#pragma once

#include <string_view>

namespace ornifen {

inline constexpr int kStartupFailureExitCode = 101;

[[noreturn]] void stop_startup(std::string_view message);

}  // namespace ornifen
