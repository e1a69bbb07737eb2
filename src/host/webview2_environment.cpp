/*
 * Finds the WebView2 loader's creation entry once, beside the program's own file, and wraps it as
 * the default environment creator. That creator sits in a function-local static, so it is made on
 * first use, and tests may swap it with use_environment_creator before windows read it through
 * environment_creator. environment_error_text turns a failed HRESULT into text for the user.
 */
#include "host/webview2_environment.h"

#include <cstdio>
#include <utility>

#include "platform/files.h"

namespace ornifen::host {
namespace {

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed);

// The loader's entry, found once: the DLL beside the program, never one from the search path.
CreateEnvironment loader_entry() {
  static const CreateEnvironment entry = [] {
    wchar_t program[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A length equal to the buffer size means the path was cut short, so no loader is looked for.
    if (length == 0 || length == MAX_PATH) return CreateEnvironment{};
    std::wstring path(program, length);
    // Keeps the folder with its trailing separator, e.g. "C:\app\x.exe" becomes "C:\app\".
    path.erase(path.find_last_of(L"\\/") + 1);
    path += L"WebView2Loader.dll";
    HMODULE loader = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (loader == nullptr) return CreateEnvironment{};
    // GetProcAddress may give null, so the cached entry can be null even when the DLL loaded.
    return reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(
        ::GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  }();
  return entry;
}

EnvironmentCreator& current_creator() {
  static EnvironmentCreator creator = loader_environment_creator();
  return creator;
}

}  // namespace

EnvironmentCreator loader_environment_creator() {
  return [](const std::wstring& user_data_folder,
            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) -> HRESULT {
    const CreateEnvironment create = loader_entry();
    // A missing DLL or entry both come back as ERROR_MOD_NOT_FOUND, which environment_error_text
    // names.
    if (create == nullptr) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return create(nullptr, user_data_folder.c_str(), nullptr, completed);
  };
}

void use_environment_creator(EnvironmentCreator creator) { current_creator() = std::move(creator); }

const EnvironmentCreator& environment_creator() { return current_creator(); }

std::string environment_error_text(HRESULT result) {
  char code[16];
  // Formats the code as eight hex digits, e.g. HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) prints
  // "0x80070002".
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    return std::string("no WebView2 runtime is installed (") + code + ")";
  }
  if (result == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    return std::string("WebView2Loader.dll could not be loaded from the program's folder (") +
           code + ")";
  }
  return std::string("WebView2 could not be started (") + code + ": " +
         platform::os_error_text(static_cast<int>(result)) + ")";
}

}  // namespace ornifen::host
