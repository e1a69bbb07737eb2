/*
 * Runs tasks on the thread that called prepare_main_thread_queue. Each task is boxed on the heap,
 * and its pointer is sent in a kRunTask message to a message-only window, whose procedure runs and
 * frees it.
 */
#include "host/win32_main_thread.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace ornifen::host {
namespace {

constexpr UINT kRunTask = WM_APP + 1;
std::atomic<HWND> receiver{nullptr};

LRESULT CALLBACK receive(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTask) {
    // Taking ownership first frees the box even when the task throws.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void prepare_main_thread_queue() {
  if (receiver.load() != nullptr) return;
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.lpfnWndProc = receive;
  kind.hInstance = ::GetModuleHandleW(nullptr);
  kind.lpszClassName = L"ornifen-main-thread";
  ::RegisterClassExW(&kind);
  receiver = ::CreateWindowExW(0, kind.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               kind.hInstance, nullptr);
}

void post_to_main_thread(std::function<void()> task) {
  auto* posted = new std::function<void()>(std::move(task));
  if (!::PostMessageW(receiver.load(), kRunTask, 0, reinterpret_cast<LPARAM>(posted))) {
    // A failed post never reaches receive, so the box is freed here.
    delete posted;
  }
}

}  // namespace ornifen::host
