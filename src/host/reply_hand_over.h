// The form in which a command's reply goes back to the page, the same for every engine: an
// envelope {"status": 200 | 400, "contentType": "application/json", "body": value} that the
// relay script passes to the bridge, or, for a large body, {"bodyAt": address,
// "bodyIs": "text" | "json"} in place of the body, the address being a pickup of the app
// origin that the relay fetches once (see reply_pickups.h). A reply handed over as a list
// carries "list", "records" and, for a list's parts, "listOf" beside its body
// (list_hand_over.h). Portable; main thread (the pickups are the main thread's).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_request.h"
#include "host/list_hand_over.h"
#include "host/reply_pickups.h"

namespace ornifen::host {

// A pickup the page never came for is dropped after this long.
inline constexpr std::chrono::seconds kPickupLifetime{60};

struct ReplyHandOver {
  bool ok = false;
  std::optional<bridge::ReplyValue> body;  // the body itself, or
  std::string body_at;                     // the address its pickup waits at,
  std::string body_at_path;                // that address's path (to forget it later),
  bool body_is_json = false;               // and whether it is JSON text or a text
  std::optional<ListTag> list;             // what the page is told of a list
};

// A large text that is UTF-8, or large JSON text, is deposited in `pickups` under `origin`;
// anything else travels as the body itself.
ReplyHandOver hand_over(bool ok, bridge::ReplyValue value, std::string_view origin,
                        ReplyPickups& pickups);
ReplyHandOver hand_over(bool ok, ListReply reply, std::string_view origin, ReplyPickups& pickups);

// Appends the envelope's JSON text; a body that is a text not in UTF-8 has its invalid
// sequences replaced by U+FFFD.
void append_envelope_json(std::string& out, const ReplyHandOver& reply);

}  // namespace ornifen::host
