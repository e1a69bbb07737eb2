// Driving the window from outside, for the end-to-end test build only (compiled with
// ORNIFEN_WINDOW_AUTOMATION; the product build has none of it). Started with --automation, the
// test build lets WebKit's WebDriver server drive the window "main" and, when
// ORNIFEN_REQUEST_LOG names a file, appends to it the address of every request the window's
// page makes. Used by gtk_application.cpp and webkit_window.cpp.
#pragma once

#ifdef ORNIFEN_WINDOW_AUTOMATION

#include <webkit2/webkit2.h>

#include <string_view>

namespace ornifen::host::automation {

// Whether the program was started with --automation.
bool requested();

// Allows automation on `context`; every automation session is given the web view of the
// window "main" as its browsing context.
void allow(WebKitWebContext* context);

// Takes note of a window's web view as it is made: the view of "main" is the one sessions
// get, and every view's requests go to the request log.
void adopt_view(std::string_view window_label, WebKitWebView* view);

}  // namespace ornifen::host::automation

#endif
