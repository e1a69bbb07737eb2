// What the portable application (application.cpp) asks of a toolkit and its web view: make
// the windows, run the event loop and end it. One backend is built into the program: GTK and
// WebKitGTK (gtk_backend.cpp) or Win32 and WebView2 (win32_backend.cpp). Internal to the host
// layer; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "config/app_config.h"
#include "config/window_icon.h"
#include "host/app_context.h"
#include "host/command_router.h"
#include "host/plugin.h"

namespace ornifen::host {

struct WindowRequest {
  const config::WindowSettings* settings;
  const config::WindowIcon* icon;
  std::vector<std::string_view> page_scripts;  // in the order they run, after the bridge's own
  CommandRouter* router;
  std::function<void()> on_closed;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Makes a window with its web view and starts loading its page; the error text says what
  // could not be made.
  virtual Result<std::unique_ptr<Window>> create_window(WindowRequest request) = 0;

  // Runs the event loop on this thread. `on_ready` runs once, at the loop's first ready event;
  // `on_quit_requested` when the system asks the program to end. Returns once quit() was
  // called.
  virtual void run(std::function<void()> on_ready, std::function<void()> on_quit_requested) = 0;
  virtual void quit() = 0;
};

// Prepares the toolkit on this thread and serves the application's origin from the context's
// asset store, which outlives the backend.
Result<std::unique_ptr<Backend>> make_backend(const AppContext& context);

}  // namespace ornifen::host
