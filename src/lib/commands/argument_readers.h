// Reading a command's argument from the page's argument object by key. Every failure comes
// back as the call's rejection text: "invalid args `<key>` for command `<name>`: <reason>".
// Used by the command table; a new command with an argument of a new kind adds its reader
// here.
#pragma once

#include <cstdint>
#include <string_view>

#include "bridge/command_request.h"
#include "common/result.h"
#include "crud/models/note/note.h"
#include "crud/models/session/study_session.h"

namespace ornifen::commands {

Result<models::Note> note_from_invoke_args(std::string_view command, std::string_view key,
                                           const bridge::InvokePayload& payload);
Result<models::StudySession> study_session_from_invoke_args(std::string_view command,
                                                            std::string_view key,
                                                            const bridge::InvokePayload& payload);
Result<std::int32_t> int32_from_invoke_args(std::string_view command, std::string_view key,
                                            const bridge::InvokePayload& payload);
Result<std::int64_t> int64_from_invoke_args(std::string_view command, std::string_view key,
                                            const bridge::InvokePayload& payload);

// The argument kinds of the command table: each names its key and its reader.
struct NoArgument {};

struct NoteArgument {
  using type = models::Note;
  static constexpr std::string_view key = "note";
  static Result<type> read(std::string_view command, const bridge::InvokePayload& payload) {
    return note_from_invoke_args(command, key, payload);
  }
};

struct StudySessionArgument {
  using type = models::StudySession;
  static constexpr std::string_view key = "session";
  static Result<type> read(std::string_view command, const bridge::InvokePayload& payload) {
    return study_session_from_invoke_args(command, key, payload);
  }
};

struct Int32IdArgument {
  using type = std::int32_t;
  static constexpr std::string_view key = "id";
  static Result<type> read(std::string_view command, const bridge::InvokePayload& payload) {
    return int32_from_invoke_args(command, key, payload);
  }
};

struct Int64IdArgument {
  using type = std::int64_t;
  static constexpr std::string_view key = "id";
  static Result<type> read(std::string_view command, const bridge::InvokePayload& payload) {
    return int64_from_invoke_args(command, key, payload);
  }
};

}  // namespace ornifen::commands
