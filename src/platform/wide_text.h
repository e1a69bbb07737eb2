// Text between the program's UTF-8 and the UTF-16 of Windows' wide-character interfaces.
// Windows builds only (win32_wide_text.cpp); any thread.
#pragma once

#include <string>
#include <string_view>

namespace ornifen::platform {

std::string utf8_from_wide(std::wstring_view wide);
// Invalid UTF-8 sequences become U+FFFD.
std::wstring wide_from_utf8(std::string_view utf8);

}  // namespace ornifen::platform
