#include <windows.h>

#include <string>

#include "platform/thread_name.h"
#include "platform/wide_text.h"

namespace ornifen::platform {
namespace {

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Windows 10 1607 and later have SetThreadDescription; mingw-w64's import library has no
// entry for it, so it is looked up when first needed. Older systems keep threads unnamed.
SetThreadDescriptionFunction set_thread_description() {
  static const auto function = [] {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    FARPROC found = kernel ? ::GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    return reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void*>(found));
  }();
  return function;
}

}  // namespace

void name_current_thread(std::string_view name) {
  auto set = set_thread_description();
  if (set == nullptr || name.empty()) return;
  const std::wstring wide = wide_from_utf8(name);
  if (wide.empty()) return;
  set(::GetCurrentThread(), wide.c_str());
}

}  // namespace ornifen::platform
