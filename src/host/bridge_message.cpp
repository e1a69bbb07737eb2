/*
 * Turns what a page's bridge posted into a routed call. read_bridge_call checks the JSON's shape
 * and builds the name and payload. route_bridge_message builds the Caller from the window's label
 * and any foreign origin, then hands the request to the router. A call that does not read is
 * answered here and never reaches the router.
 */
#include "host/bridge_message.h"

#include <cstdint>
#include <utility>

#include "bridge/call_json.h"

namespace ornifen::host {

using bridge::Json;

Result<BridgeCall> read_bridge_call(std::string_view text) {
  // Text that does not parse becomes a default Json, which fails the object check with the same
  // error as a wrong shape.
  Json message = bridge::parse_call_json(text).value_or(Json());
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    return Error{"the command bridge received a malformed call"};
  }
  BridgeCall call{message["cmd"].get<std::string>(), Json::object()};
  // "bytes" wins over "args"; with neither, the payload stays the empty object. Each byte must be
  // an unsigned whole number up to 255: [0, 255] passes, [256] or [-1] rejects the whole call.
  if (const auto bytes = message.find("bytes"); bytes != message.end()) {
    bridge::BytesPayload payload;
    if (!bytes->is_array()) return Error{"the command bridge received a malformed call"};
    for (const Json& byte : *bytes) {
      if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) {
        return Error{"the command bridge received a malformed call"};
      }
      payload.bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
    }
    call.payload = std::move(payload);
  } else if (const auto args = message.find("args"); args != message.end()) {
    call.payload = std::move(*args);  // a long note's text is not copied
  }
  return call;
}

void route_bridge_message(CommandRouter& router, Window& window, BridgeMessage message,
                          bridge::ReplyHandle reply) {
  const std::string label(window.label());
  // Both labels are the window's own. The origin keeps CallOrigin's default unless the engine
  // reported a foreign frame.
  Caller caller{label, label, {}, &window};
  if (message.foreign_origin) {
    caller.origin.application_origin = false;
    caller.origin.remote_url = std::move(*message.foreign_origin);
  }
  auto call = read_bridge_call(message.call_text);
  if (!call) {
    reply(false, call.error().text);
    return;
  }
  router.route(
      bridge::CommandRequest{std::move(call->name), std::move(call->payload), std::move(reply)},
      caller);
}

}  // namespace ornifen::host
