// Names the calling thread as debuggers and process listings show it. Used by the entry.
#pragma once

#include <string_view>

namespace ornifen::platform {

void name_current_thread(std::string_view name);

}  // namespace ornifen::platform
