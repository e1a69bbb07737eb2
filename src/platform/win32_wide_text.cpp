/*
 * Converts between UTF-16 wide strings and UTF-8 with the system's two-call pattern: a first call
 * with no buffer measures the result, and a second fills a string of exactly that size.
 */
#include <windows.h>

#include "platform/wide_text.h"

namespace ornifen::platform {

std::string utf8_from_wide(std::wstring_view wide) {
  // Empty input returns at once, since a zero length makes the measuring call fail.
  if (wide.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

std::wstring wide_from_utf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // A failed measurement yields an empty string, not an error.
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

}  // namespace ornifen::platform
