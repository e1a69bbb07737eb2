// The host's built-in window family (plug-in "window"). Of its granted commands the host
// implements `internal_toggle_maximize`, which the drag-region script calls; the others
// answer that they are not implemented.
#pragma once

#include <memory>

#include "host/plugin.h"

namespace ornifen::host {

std::unique_ptr<Plugin> make_window_plugin();

}  // namespace ornifen::host
