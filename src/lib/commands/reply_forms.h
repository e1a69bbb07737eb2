// How a command's result becomes the value of its reply: a success value in the command's
// reply form, or an error text that rejects the call. Each reply is written once, here, in
// the form in which it travels (bridge::ReplyValue). Used by the command table.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "bridge/command_request.h"
#include "common/result.h"

namespace ornifen::commands {

enum class ReplyForm {
  JsonText,  // a JSON string holding JSON text (the page parses it again)
  IdText,    // a JSON string holding a row id in decimal digits
  Count,     // a JSON number: rows deleted
  Flag,      // true or false
  Object,    // a JSON object, keys in ascending byte order, as compact text that the
             // command has written
  Nothing,   // null
};

// What a command task hands to the reply handle: ok resolves the call, otherwise the call
// is rejected with `value` (a text: the error text).
struct CommandReply {
  bool ok = false;
  bridge::ReplyValue value = nullptr;
};

inline CommandReply rejection(std::string text) {
  return {false, bridge::ReplyValue(std::move(text))};
}

template <ReplyForm Form, class T>
CommandReply make_reply(Result<T> result) {
  using bridge::ReplyValue;
  if (!result) return rejection(std::move(result).error().text);
  if constexpr (Form == ReplyForm::JsonText || Form == ReplyForm::IdText) {
    static_assert(std::is_same_v<T, std::string>);
    return {true, ReplyValue(std::move(result).value())};
  } else if constexpr (Form == ReplyForm::Count) {
    static_assert(std::is_same_v<T, std::uint64_t>);
    return {true, ReplyValue::json_text(std::to_string(result.value()))};
  } else if constexpr (Form == ReplyForm::Flag) {
    static_assert(std::is_same_v<T, bool>);
    return {true, ReplyValue::json_text(result.value() ? "true" : "false")};
  } else if constexpr (Form == ReplyForm::Object) {
    static_assert(std::is_same_v<T, std::string>);
    return {true, ReplyValue::json_text(std::move(result).value())};
  } else {
    static_assert(Form == ReplyForm::Nothing && std::is_same_v<T, void>);
    return {true, ReplyValue(nullptr)};
  }
}

}  // namespace ornifen::commands
