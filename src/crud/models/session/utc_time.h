// The current time in UTC as "%Y-%m-%d %H:%M:%S", the form of the tables' CURRENT_TIMESTAMP
// defaults. Used by the session commands for titles and run times.
#pragma once

#include <string>

namespace ornifen::models {

std::string utc_now_text();

}  // namespace ornifen::models
