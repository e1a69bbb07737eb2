// Reading the JSON text of a call as a host receives it (a bridge message of the page, a
// request line of the headless host). Copying, comparing or writing a JSON value recurses
// once per level of nesting, so a value thousands of levels deep would exhaust a thread's
// stack: text whose arrays and objects nest deeper than kMaxCallNesting is refused before a
// value is built from it. Used by the window host's command bridge and the headless host.
#pragma once

#include <optional>
#include <string_view>

#include "bridge/command_request.h"

namespace ornifen::bridge {

// Far more levels than any record's form needs (a study session's cards sit four levels
// below the call), far fewer than a worker thread's stack can afford.
inline constexpr int kMaxCallNesting = 128;

// Whether no array or object in `text` lies more than kMaxCallNesting levels deep. Brackets
// inside strings do not count. Text that is not JSON may pass; the parser refuses it.
bool nesting_within_limit(std::string_view text);

// The JSON value of `text`, or nothing when it is not JSON or nests too deep.
std::optional<Json> parse_call_json(std::string_view text);

}  // namespace ornifen::bridge
