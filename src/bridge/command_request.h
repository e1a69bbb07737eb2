// What a host and the application's commands say to each other about one call of the page:
// the request a host hands to the command handler, the reply handle it answers through, and
// what a host lends the commands (its run time and its managed state). The window host, the
// headless host and the command dispatcher all depend on this module; it depends on none of
// them.
#pragma once

#include <asio/any_io_executor.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/managed_state.h"
#include "common/json_text.h"
#include "platform/large_pages.h"

namespace ornifen::bridge {

using Json = nlohmann::json;

// The page sent raw bytes instead of a JSON argument object.
struct BytesPayload {
  std::vector<std::uint8_t> bytes;
};
using InvokePayload = std::variant<Json, BytesPayload>;

// A reply's value, held in the form in which it travels: a text (the page receives a string)
// or the compact JSON text of any other value. A command's reply is written once, when it is
// made; a host hands it on without building or escaping it again, and a text reaches a page
// as a string without ever being escaped when the host can hand strings over as they are.
class ReplyValue {
 public:
  ReplyValue(std::string text) : is_text_(true), bytes_(std::move(text)) {}
  ReplyValue(std::string_view text) : ReplyValue(std::string(text)) {}
  ReplyValue(const char* text) : ReplyValue(std::string(text)) {}
  ReplyValue(std::nullptr_t) : is_text_(false), bytes_("null") {}
  // A string value becomes a text; any other value its compact JSON text, with each invalid
  // UTF-8 sequence of a string replaced by U+FFFD.
  ReplyValue(const Json& value)
      : is_text_(value.is_string()),
        bytes_(value.is_string() ? value.get_ref<const std::string&>() : compact_text(value)) {}
  // `compact_json` must be one JSON value's compact text.
  static ReplyValue json_text(std::string compact_json) {
    return ReplyValue(false, std::move(compact_json));
  }

  bool is_text() const { return is_text_; }
  // The text itself, or the JSON text.
  const std::string& bytes() const { return bytes_; }
  // Takes the text or JSON text out, leaving the value empty.
  std::string take_bytes() { return std::move(bytes_); }

  // Appends the value as JSON: a text as a JSON string, JSON text as it is.
  void append_json(std::string& out) const {
    if (!is_text_) {
      out += bytes_;
    } else if (is_utf8(bytes_)) {
      append_json_string(out, bytes_);
    } else {
      out += compact_text(Json(bytes_));
    }
  }
  // The value as JSON text (what append_json appends).
  std::string json() const {
    std::string out;
    // Room for the quotes and the escapes of a usual text, so that a long one is written
    // straight into its place rather than moved once it outgrows a buffer of its own size.
    out.reserve(bytes_.size() + bytes_.size() / 8 + 2);
    platform::prefer_large_pages(out.data(), out.capacity());
    append_json(out);
    return out;
  }
  // The value parsed (for tests and the odd host that needs a tree).
  Json to_json() const { return is_text_ ? Json(bytes_) : Json::parse(bytes_); }

 private:
  ReplyValue(bool is_text, std::string bytes) : is_text_(is_text), bytes_(std::move(bytes)) {}
  static std::string compact_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  bool is_text_;
  std::string bytes_;
};

// Answers the call exactly once: ok resolves the page's call with `value` (status 200),
// otherwise it is rejected with `value` (status 400). May be called from any thread.
using ReplyHandle = std::function<void(bool ok, ReplyValue value)>;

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
