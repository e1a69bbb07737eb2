#include "host/webkit_automation.h"

#ifdef ORNIFEN_WINDOW_AUTOMATION

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "common/console.h"

namespace ornifen::host::automation {
namespace {

constexpr std::string_view kAutomationFlag = "--automation";
constexpr const char* kRequestLogVariable = "ORNIFEN_REQUEST_LOG";

// Set while the window "main" has its web view; cleared by GObject when the view goes.
WebKitWebView* main_view = nullptr;

// The host reads no command line of its own (GTK is initialised without one), so the test
// build reads the process's arguments where Linux keeps them: NUL-separated.
bool started_with_automation_flag() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(cmdline)),
                        std::istreambuf_iterator<char>());
  std::size_t start = all.find('\0');  // skip the program's own name
  while (start != std::string::npos && start + 1 < all.size()) {
    const std::size_t end = all.find('\0', start + 1);
    if (std::string_view(all).substr(start + 1, end - start - 1) == kAutomationFlag) return true;
    start = end;
  }
  return false;
}

// The session asks for its browsing context as soon as it has started, which can be before the
// event loop's first ready event has made the window (the database is set up first): the
// loop then runs here until the window exists.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
  while (main_view == nullptr) g_main_context_iteration(nullptr, TRUE);
  return main_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "ornifen");
  webkit_application_info_set_version(info, 0, 0, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
  console::error_line(std::string("automation session ") +
                      webkit_automation_session_get_id(session) + " started");
}

void log_request(WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer) {
  static std::mutex log_lock;
  const char* path = std::getenv(kRequestLogVariable);
  if (path == nullptr || *path == '\0') return;
  const std::lock_guard<std::mutex> hold(log_lock);
  if (std::FILE* log = std::fopen(path, "a")) {
    // A data: address is written up to its payload, which can run to megabytes.
    const std::string_view uri = webkit_uri_request_get_uri(request);
    const std::string_view shown = uri.starts_with("data:") ? uri.substr(0, uri.find(',')) : uri;
    std::fprintf(log, "%.*s\n", static_cast<int>(shown.size()), shown.data());
    std::fclose(log);
  }
}

}  // namespace

bool requested() {
  static const bool flag = started_with_automation_flag();
  return flag;
}

void allow(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
}

void adopt_view(std::string_view window_label, WebKitWebView* view) {
  if (!requested()) return;
  g_signal_connect(view, "resource-load-started", G_CALLBACK(log_request), nullptr);
  if (window_label != "main") return;
  main_view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&main_view));
}

}  // namespace ornifen::host::automation

#endif
