// How a command's result becomes the JSON reply of the call: a success value in the
// command's reply form, or an error text that rejects the call. Used by the command table.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "bridge/command_request.h"
#include "common/result.h"
#include "crud/models/session/study_session.h"

namespace ornifen::commands {

enum class ReplyForm {
  JsonText,  // a JSON string holding JSON text (the page parses it again)
  IdText,    // a JSON string holding a row id in decimal digits
  Count,     // a JSON number: rows deleted
  Flag,      // true or false
  Object,    // a StudySession as a JSON object, keys in ascending byte order
  Nothing,   // null
};

// What a command task hands to the reply handle: ok resolves the call, otherwise the call
// is rejected with `value` (a JSON string holding the error text).
struct CommandReply {
  bool ok = false;
  bridge::Json value;
};

inline CommandReply rejection(std::string text) { return {false, bridge::Json(std::move(text))}; }

template <ReplyForm Form, class T>
CommandReply make_reply(Result<T> result) {
  if (!result) return rejection(std::move(result).error().text);
  if constexpr (Form == ReplyForm::JsonText || Form == ReplyForm::IdText) {
    static_assert(std::is_same_v<T, std::string>);
    return {true, bridge::Json(std::move(result).value())};
  } else if constexpr (Form == ReplyForm::Count) {
    static_assert(std::is_same_v<T, std::uint64_t>);
    return {true, bridge::Json(result.value())};
  } else if constexpr (Form == ReplyForm::Flag) {
    static_assert(std::is_same_v<T, bool>);
    return {true, bridge::Json(result.value())};
  } else if constexpr (Form == ReplyForm::Object) {
    static_assert(std::is_same_v<T, models::StudySession>);
    return {true, models::study_session_to_json_value(result.value())};
  } else {
    static_assert(Form == ReplyForm::Nothing && std::is_same_v<T, void>);
    return {true, bridge::Json(nullptr)};
  }
}

}  // namespace ornifen::commands
