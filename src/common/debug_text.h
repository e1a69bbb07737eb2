// The quoted, escaped debug form of a text, as the debug traces print it: the text between
// double quotes with \" \\ \n \r \t \0 and \u{..} for characters that are not printable or
// that combine with the character before them. Used by the traces of every module.
#pragma once

#include <string>
#include <string_view>

namespace ornifen {

std::string debug_quoted(std::string_view utf8_text);
// The same form, appended to `out`.
void append_debug_quoted(std::string& out, std::string_view utf8_text);

}  // namespace ornifen
