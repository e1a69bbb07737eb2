// A message of the page's command bridge, as the relay script posts it, turned into a routed
// call: the call's JSON text read into its name and payload, the calling frame and origin
// made into the router's `Caller`. Portable; the web-view backends call it on the main
// thread with what their engine delivered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_request.h"
#include "common/result.h"
#include "host/command_router.h"

namespace ornifen::host {

// What reached the host: the call's JSON text, and the origin of the frame that posted it when
// that was not the window's own page (another frame, or a document of another origin).
struct BridgeMessage {
  std::string call_text;
  std::optional<std::string> foreign_origin;
};

// The call as the bridge script sends it: {"cmd": name, "args": value} or
// {"cmd": name, "bytes": [0..255, ...]}.
struct BridgeCall {
  std::string name;
  bridge::InvokePayload payload;
};

Result<BridgeCall> read_bridge_call(std::string_view text);

// Reads `message` and routes it as a call of `window`; a malformed call is answered here.
// Either way `reply` answers exactly once.
void route_bridge_message(CommandRouter& router, Window& window, BridgeMessage message,
                          bridge::ReplyHandle reply);

}  // namespace ornifen::host
