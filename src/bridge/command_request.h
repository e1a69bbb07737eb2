// What a host and the application's commands say to each other about one call of the page:
// the request a host hands to the command handler, the reply handle it answers through, and
// what a host lends the commands (its run time and its managed state). The window host, the
// headless host and the command dispatcher all depend on this module; it depends on none of
// them.
#pragma once

#include <asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/managed_state.h"

namespace ornifen::bridge {

using Json = nlohmann::json;

// The page sent raw bytes instead of a JSON argument object.
struct BytesPayload {
  std::vector<std::uint8_t> bytes;
};
using InvokePayload = std::variant<Json, BytesPayload>;

// Answers the call exactly once: ok resolves the page's call with `value` (status 200),
// otherwise it is rejected with `value` (status 400). May be called from any thread.
using ReplyHandle = std::function<void(bool ok, Json value)>;

// Every host's rejection of a name that no command takes: "Command <name> not found".
inline std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

struct CommandRequest {
  std::string name;
  InvokePayload payload;
  ReplyHandle reply;
};

// What a host lends the commands. `executor` is the host's own run time, created by the
// host when the first command arrives; `state` holds the DatabasePool.
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  virtual asio::any_io_executor command_executor() = 0;
  virtual const ManagedState& managed_state() const = 0;
};

}  // namespace ornifen::bridge
