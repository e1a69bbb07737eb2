/*
 * Launches the desktop's default handler for an address through GIO without blocking, and reports
 * success or the error text to a callback.
 */
#include <gio/gio.h>

#include <memory>

#include "host/desktop_open.h"

namespace ornifen::host {

void open_with_default_handler(const std::string& address, std::function<void(Result<void>)> done) {
  // The callback goes on the heap because GIO carries only a raw pointer. The completion lambda
  // takes it back into a unique_ptr, so it is deleted on both paths.
  auto* pending = new std::function<void(Result<void>)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      address.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Result<void>)>> done(
            static_cast<std::function<void(Result<void>)>*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*done)(Result<void>());
          return;
        }
        std::string text = "Failed to open the address: ";
        text += error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        (*done)(Error{std::move(text)});
      },
      pending);
}

}  // namespace ornifen::host
