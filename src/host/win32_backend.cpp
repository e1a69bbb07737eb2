// The Win32 backend: COM and the thread's message loop, and the windows with their WebView2
// web views (webview2_window.cpp).
#include <windows.h>

#include "host/backend.h"
#include "host/webview2_window.h"
#include "host/win32_main_thread.h"
#include "platform/data_dir.h"
#include "platform/files.h"

namespace ornifen::host {
namespace {

class Win32Backend final : public Backend {
 public:
  explicit Win32Backend(const AppContext& context) : context_(context) {}

  Result<std::unique_ptr<Window>> create_window(WindowRequest request) override {
    // The web view keeps its own data beside the database, in the application's data folder.
    auto data_folder = platform::app_data_dir(context_.config.bundle_identifier);
    if (!data_folder)
      return Error{"could not find the web view's data folder: " + data_folder.error().text};
    auto window = WebView2Window::create(
        {request.settings, request.icon, std::move(request.page_scripts), request.router,
         std::move(request.on_closed), &context_.assets, *data_folder / "EBWebView"});
    if (!window) return Error{std::move(window.error().text)};
    return std::unique_ptr<Window>(std::move(*window));
  }

  // Windows ends a graphical program at log-off itself; nothing else asks it to quit.
  void run(std::function<void()> on_ready, std::function<void()>) override {
    post_to_main_thread(std::move(on_ready));
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }

  void quit() override { ::PostQuitMessage(0); }

 private:
  const AppContext& context_;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_backend(const AppContext& context) {
  // The web view's objects live in the main thread's single-threaded apartment.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) {
    return Error{"COM could not be started: " + platform::os_error_text(static_cast<int>(com))};
  }
  // Sizes are given in logical pixels and the web view draws sharp at every resolution.
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  prepare_main_thread_queue();
  return std::unique_ptr<Backend>(std::make_unique<Win32Backend>(context));
}

}  // namespace ornifen::host
