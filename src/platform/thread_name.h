// Names the calling thread as debuggers show it. Used by the entry for the main thread.
#pragma once

#include <string_view>

namespace ornifen::platform {

void name_current_thread(std::string_view name);

}  // namespace ornifen::platform
