// A native window with its web view: GTK window, WebKit view, the page scripts, the command
// bridge's message channel and the delivery of replies on the main thread. Internal to the
// host layer (gtk_backend.cpp creates the windows).
//
// Threads: a window is made, used and destroyed on the main thread only, and its signal
// handlers run there. A bridge call's answer may come from any thread (the commands answer
// from the host run time); it is posted to the main loop and delivered to the page there.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "config/app_config.h"
#include "config/window_icon.h"
#include "host/command_router.h"
#include "host/list_hand_over.h"
#include "host/plugin.h"

namespace ornifen::host {

class WebViewWindow final : public Window {
 public:
  struct Options {
    const config::WindowSettings* settings;
    const config::WindowIcon* icon;
    WebKitWebContext* web_context;
    std::vector<std::string_view> page_scripts;  // in the order they run
    CommandRouter* router;
    std::function<void()> on_closed;
  };

  static Result<std::unique_ptr<WebViewWindow>> create(Options options);
  ~WebViewWindow() override;

  std::string_view label() const override { return label_; }
  bool is_resizable() const override;
  bool is_maximized() const override;
  void maximize() override;
  void unmaximize() override;

 private:
  explicit WebViewWindow(Options options);
  static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  void handle_bridge_message(JSCValue* message, WebKitScriptMessageReply* reply);

  Options options_;
  std::string label_;
  GtkWindow* window_ = nullptr;  // null once the window is closed
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // The lists its pages were handed; answers on other threads hold it too.
  std::shared_ptr<ListHandOvers> lists_ = std::make_shared<ListHandOvers>();
};

// Serves the application's scheme on `context` from the asset store.
void register_app_scheme(WebKitWebContext* context, const assets::AssetStore& store);

// Cancels every download that a view on `context` starts.
void refuse_downloads(WebKitWebContext* context);

}  // namespace ornifen::host
