// A Win32 window with its WebView2 web view: the window from its settings, the controller
// sized to the client area, the app origin answered from the asset store, the page scripts,
// the command bridge over the web view's message channel, and the web view's policy (no
// other origin, no new window, no download, no developer tools). Internal to the host layer
// (win32_backend.cpp makes the windows) and its tests.
//
// Threads: a window is made, used and destroyed on the main thread only, and the web view's
// events arrive there. A call's answer may come from any thread; it is posted to the main
// thread and delivered there.
#pragma once

#include <windows.h>

#include <WebView2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_store.h"
#include "common/result.h"
#include "config/app_config.h"
#include "config/window_icon.h"
#include "host/command_router.h"
#include "host/list_hand_over.h"
#include "host/plugin.h"
#include "host/webview2_com.h"

namespace ornifen::host {

class WebView2Window final : public Window {
 public:
  struct Options {
    const config::WindowSettings* settings;
    const config::WindowIcon* icon;
    std::vector<std::string_view> page_scripts;  // in the order they run
    CommandRouter* router;
    std::function<void()> on_closed;
    const assets::AssetStore* assets;
    std::filesystem::path user_data_folder;
  };

  // Makes the environment (environment_creator()), the window and its controller, waiting in
  // a message loop of its own until each is there, and starts loading the page.
  static Result<std::unique_ptr<WebView2Window>> create(Options options);
  ~WebView2Window() override;

  std::string_view label() const override { return label_; }
  bool is_resizable() const override;
  bool is_maximized() const override;
  void maximize() override;
  void unmaximize() override;

  HWND handle() const { return window_; }

 private:
  explicit WebView2Window(Options options);
  static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  Result<void> make_window();
  Result<void> make_web_view();
  Result<void> watch_web_view();
  HRESULT on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
  HRESULT on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args);
  void deliver(long long relay_id, bool ok, ListReply value);
  void resize_web_view();

  Options options_;
  std::string label_;
  HWND window_ = nullptr;  // null once the window is closed
  com::Ref<ICoreWebView2Environment> environment_;
  com::Ref<ICoreWebView2Controller> controller_;
  com::Ref<ICoreWebView2> web_view_;
  // Replies waiting as pickups, by the timer that drops them when the page never came.
  std::map<UINT_PTR, std::string> pickup_timers_;
  UINT_PTR last_timer_ = 0;
  std::shared_ptr<WebView2Window*> alive_;  // answers from workers find the window through it
  // The lists its pages were handed; answers on other threads hold it too.
  std::shared_ptr<ListHandOvers> lists_ = std::make_shared<ListHandOvers>();
};

}  // namespace ornifen::host
