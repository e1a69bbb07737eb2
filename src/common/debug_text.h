// The quoted, escaped debug form of a text, as the debug traces print it: the text between
// double quotes with \" \\ \n \r \t \0 and \u{..} for characters that are not printable or
// that combine with the character before them. Used by the traces of every module.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ornifen {

std::string debug_quoted(std::string_view utf8_text);
// The same form, appended to `out`.
void append_debug_quoted(std::string& out, std::string_view utf8_text);
// The same in steps, for a writer that makes room once for a longer text holding several
// forms: the form's size in bytes, the most it can be for a text of `text_size` bytes, and the
// form written at `at`, which has room for it (returns the end of what was written).
std::size_t debug_quoted_size(std::string_view utf8_text);
constexpr std::size_t max_debug_quoted_size(std::size_t text_size) {
  return 6 * text_size + 2;  // a control character becomes \u{1f}; and the two quotes
}
char* write_debug_quoted(char* at, std::string_view utf8_text);

}  // namespace ornifen
