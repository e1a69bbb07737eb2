// libFuzzer target: any text as a call's JSON text (a request line of the headless host, a
// bridge message of the window), read the way the hosts read it, then handed to every
// argument reader of the commands. Whatever is read may be copied and written again. The
// hosts' own reader must read exactly what the JSON library's parser reads, to the kind of
// every number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// Whether two equal values hold the same kinds throughout (equal numbers of other kinds compare
// equal: 1 as a signed and as an unsigned integer).
bool same_kinds(const bridge::Json& a, const bridge::Json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_kinds(a[i], b[i])) return false;
    }
  } else if (a.is_object()) {
    for (auto member = a.begin(); member != a.end(); ++member) {
      if (!same_kinds(member.value(), b.at(member.key()))) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = bridge::parse_call_json(text);
  if (bridge::nesting_within_limit(text)) {
    const bridge::Json expected = bridge::Json::parse(text, nullptr, false);
    if (expected.is_discarded() != !value) std::abort();
    if (value && !(*value == expected && same_kinds(*value, expected))) std::abort();
  }
  if (!value) return 0;
  const bridge::Json copy = *value;
  (void)copy.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
  read_every_argument(bridge::InvokePayload(copy));
  if (copy.is_object() && copy.contains("args")) {
    read_every_argument(bridge::InvokePayload(copy["args"]));
  }
  return 0;
}
