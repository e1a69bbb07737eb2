// The host's own scripts, placed in the top frame of every page that the application's
// origin serves, before the page's scripts: the command bridge
// `window.__ornifen__.invoke(cmd, args)` (and `invokeList(cmd, args, held)`, for a reply
// handed over as a list: list_hand_over.h), its relay and the drag-region double click. The
// message channel kBridgeChannel exists only in the script world kBridgeWorld, where the relay
// alone runs: no page script, and no script of another frame, can post to it. The bridge
// hands each call to the relay as JSON text and settles the promise from the host's reply
// {"status": 200 | 400, "contentType", "body"}; a large body comes instead as its bytes,
// {"chunks": [Uint8Array, ...], "bodyIs": "text" | "json"}, which the bridge decodes. The
// relay posts a call of the window's own page as its text, or as {"call": text, "listHeld":
// number} when the page asks for the reply as a list; another frame's as {"frame", "call"}.
#pragma once

#include <string>
#include <string_view>

namespace ornifen::host {

inline constexpr std::string_view kBridgeChannel = "ornifen";
inline constexpr std::string_view kBridgeWorld = "ornifen-bridge";

// An element carrying this attribute is a drag region: a double click on it toggles the
// window between maximised and its normal size.
inline constexpr std::string_view kDragRegionAttribute = "data-ornifen-drag-region";

std::string_view command_bridge_script();
std::string_view bridge_relay_script();  // for kBridgeWorld
std::string_view drag_region_script();

// The relay over WebView2's message channel, window.chrome.webview, which every script of the
// top frame shares; the page's own scripts are the only others there.
std::string_view webview2_bridge_relay_script();

// `script` made to run only in the top frame of a page of `origin`, for engines that place a
// script in every frame of every page.
std::string top_frame_script(std::string_view script, std::string_view origin);

}  // namespace ornifen::host
