// libFuzzer target: any text as a call's JSON text (a request line of the headless host, a
// bridge message of the window), read the way the hosts read it, then handed to every
// argument reader of the commands. Whatever is read may be copied and written again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/call_json.h"
#include "lib/commands/argument_readers.h"

namespace {

using namespace ornifen;

void read_every_argument(const bridge::InvokePayload& payload) {
  (void)commands::note_from_invoke_args("note_insert", "note", payload);
  (void)commands::study_session_from_invoke_args("finish_study_session", "session", payload);
  (void)commands::int32_from_invoke_args("note_delete", "id", payload);
  (void)commands::int64_from_invoke_args("session_delete", "id", payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = bridge::parse_call_json(text);
  if (!value) return 0;
  const bridge::Json copy = *value;
  (void)copy.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
  read_every_argument(bridge::InvokePayload(copy));
  if (copy.is_object() && copy.contains("args")) {
    read_every_argument(bridge::InvokePayload(copy["args"]));
  }
  return 0;
}
