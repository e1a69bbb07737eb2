/*
 * Opens an address with the system's default handler on a detached thread of its own, so a slow
 * shell never holds up the main thread. The outcome is then handed to done on the main thread.
 */
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <thread>

#include "host/desktop_open.h"
#include "host/win32_main_thread.h"
#include "platform/files.h"
#include "platform/wide_text.h"

namespace ornifen::host {

// The shell may take its time to start a handler, so it is asked from a thread of its own.
void open_with_default_handler(const std::string& address, std::function<void(Result<void>)> done) {
  std::thread([address = platform::wide_from_utf8(address), done = std::move(done)]() mutable {
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // SEE_MASK_NOASYNC makes ShellExecuteExW finish its work before returning, and
    // SEE_MASK_FLAG_NO_UI shows no error dialog; a failure comes back as an Error instead.
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    request.lpVerb = L"open";
    request.lpFile = address.c_str();
    request.nShow = SW_SHOWNORMAL;
    Result<void> opened;
    if (!::ShellExecuteExW(&request)) {
      opened = Error{"Failed to open the address: " +
                     platform::os_error_text(static_cast<int>(::GetLastError()))};
    }
    // COM is uninitialized only if this thread's initialization succeeded.
    if (SUCCEEDED(com)) ::CoUninitialize();
    post_to_main_thread([done = std::move(done), opened = std::move(opened)] { done(opened); });
  }).detach();
}

}  // namespace ornifen::host
