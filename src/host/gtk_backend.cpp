// The GTK 3 backend: GTK's event loop, the WebKit web context that serves the app origin, and
// the windows (webkit_window.cpp).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

#include "host/backend.h"
#include "host/webkit_window.h"

#ifdef ORNIFEN_WINDOW_AUTOMATION
#include "host/webkit_automation.h"
#endif

namespace ornifen::host {
namespace {

class GtkBackend final : public Backend {
 public:
  // Keeps the default web context as a raw pointer without adding a reference; every window made
  // here shares it and its app scheme.
  explicit GtkBackend(WebKitWebContext* web_context) : web_context_(web_context) {}

  Result<std::unique_ptr<Window>> create_window(WindowRequest request) override {
    auto window = WebViewWindow::create({request.settings, request.icon, web_context_,
                                         std::move(request.page_scripts), request.router,
                                         std::move(request.on_closed)});
    if (!window) return Error{std::move(window.error().text)};
    return std::unique_ptr<Window>(std::move(*window));
  }

  // The callbacks live in members because the GLib sources receive only `this`, so the backend
  // must outlive gtk_main.
  void run(std::function<void()> on_ready, std::function<void()> on_quit_requested) override {
    on_ready_ = std::move(on_ready);
    on_quit_requested_ = std::move(on_quit_requested);
    // The idle source fires on the first idle turn after gtk_main starts, so on_ready runs inside
    // the running loop; G_SOURCE_REMOVE makes it fire once.
    g_idle_add(
        [](gpointer self) -> gboolean {
          static_cast<GtkBackend*>(self)->on_ready_();
          return G_SOURCE_REMOVE;
        },
        this);
    // GLib takes SIGTERM and delivers it as a main-loop callback, so on_quit_requested runs on the
    // main thread; the source is removed after its first firing.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer self) -> gboolean {
          static_cast<GtkBackend*>(self)->on_quit_requested_();
          return G_SOURCE_REMOVE;
        },
        this);
    gtk_main();
  }

  void quit() override { gtk_main_quit(); }

 private:
  WebKitWebContext* web_context_;
  std::function<void()> on_ready_;
  std::function<void()> on_quit_requested_;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_backend(const AppContext& context) {
  // A missing display is reported as an error instead of ending the process, so build can pass the
  // text on.
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{"GTK could not be initialised: cannot open the display"};
  }
  const std::string& name = context.package_info.name;
  g_set_prgname(name.c_str());
  g_set_application_name(name.c_str());

  WebKitWebContext* web_context = webkit_web_context_get_default();
#ifdef ORNIFEN_WINDOW_AUTOMATION
  if (automation::requested()) automation::allow(web_context);
#endif
  // The scheme and the download refusal go on the default context before any window exists, so
  // every web view made from it has them.
  register_app_scheme(web_context, context.assets);
  refuse_downloads(web_context);
  return std::unique_ptr<Backend>(std::make_unique<GtkBackend>(web_context));
}

}  // namespace ornifen::host
