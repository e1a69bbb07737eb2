// Writing texts as JSON strings, fast: the runs of bytes that need no escape are copied whole.
// The escapes are exactly \" \\ \b \t \n \f \r and \u00xx (lowercase) for the other characters
// below U+0020; everything else, U+007F and non-ASCII included, stays as it is. Used by the
// record forms and by the hosts that write a reply out.
#pragma once

#include <string>
#include <string_view>

namespace ornifen {

// Appends `text` between double quotes, escaped.
void append_json_string(std::string& out, std::string_view text);
// Appends `text` escaped, without the quotes: a long text may be written part by part, as
// only single bytes are ever escaped.
void append_json_escaped(std::string& out, std::string_view text);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool is_utf8(std::string_view bytes);

}  // namespace ornifen
