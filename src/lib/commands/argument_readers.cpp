/*
 * Reads one typed argument from a command's payload in two steps: find_argument demands a JSON
 * payload that is an object holding the key, and read_argument hands the found value to a model
 * converter. Both kinds of failure are wrapped by invalid_args, so a converter's own error text
 * becomes the reason. The four public readers only pick the result type and the converter.
 */
#include "lib/commands/argument_readers.h"

#include <string>

#include "crud/models/json_reading.h"

namespace ornifen::commands {
namespace {

Error invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return Error{std::move(text)};
}

// The argument's value in the payload, or the reason why there is none.
Result<const bridge::Json*> find_argument(std::string_view command, std::string_view key,
                                          const bridge::InvokePayload& payload) {
  // A bytes payload has no keys, so it is rejected with its own reason rather than as a missing
  // key.
  const bridge::Json* object = std::get_if<bridge::Json>(&payload);
  if (object == nullptr) {
    return invalid_args(command, key,
                        "command " + std::string(command) + " expected a value for key " +
                            std::string(key) + " but the IPC call used a bytes payload");
  }
  // A JSON value that is not an object, such as an array or null, falls through to the missing-key
  // reason.
  if (object->is_object()) {
    auto found = object->find(key);
    if (found != object->end()) return &*found;
  }
  return invalid_args(
      command, key,
      "command " + std::string(command) + " missing required key " + std::string(key));
}

template <class T, class Convert>
Result<T> read_argument(std::string_view command, std::string_view key,
                        const bridge::InvokePayload& payload, Convert convert) {
  auto value = find_argument(command, key, payload);
  // The find failure is already wrapped, so it is passed on unchanged rather than wrapped twice.
  if (!value) return std::move(value).error();
  Result<T> converted = convert(**value);
  // Only conversion errors are wrapped here: the converter's text becomes the reason that follows
  // the command and key.
  if (!converted) return invalid_args(command, key, converted.error().text);
  return converted;
}

}  // namespace

Result<models::Note> note_from_invoke_args(std::string_view command, std::string_view key,
                                           const bridge::InvokePayload& payload) {
  return read_argument<models::Note>(command, key, payload, models::note_from_json);
}

Result<models::StudySession> study_session_from_invoke_args(std::string_view command,
                                                            std::string_view key,
                                                            const bridge::InvokePayload& payload) {
  return read_argument<models::StudySession>(command, key, payload,
                                             models::study_session_from_json);
}

Result<std::int32_t> int32_from_invoke_args(std::string_view command, std::string_view key,
                                            const bridge::InvokePayload& payload) {
  return read_argument<std::int32_t>(command, key, payload, models::read_int32);
}

Result<std::int64_t> int64_from_invoke_args(std::string_view command, std::string_view key,
                                            const bridge::InvokePayload& payload) {
  return read_argument<std::int64_t>(command, key, payload, models::read_int64);
}

}  // namespace ornifen::commands
