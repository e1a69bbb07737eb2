// The host's own scripts, placed in every page of the window before the page's scripts:
// the command bridge `window.__ornifen__.invoke(cmd, args)` and the drag-region double click.
// The bridge posts each call as JSON text on the message channel kBridgeChannel and settles
// the promise from the host's reply {"status": 200 | 400, "contentType", "body"}.
#pragma once

#include <string_view>

namespace ornifen::host {

inline constexpr std::string_view kBridgeChannel = "ornifen";

// An element carrying this attribute is a drag region: a double click on it toggles the
// window between maximised and its normal size.
inline constexpr std::string_view kDragRegionAttribute = "data-ornifen-drag-region";

std::string_view command_bridge_script();
std::string_view drag_region_script();

}  // namespace ornifen::host
