// Opening an address with the desktop's default handler (a browser, a mail program, a
// dialler). Implemented over GIO in gtk_desktop_open.cpp; used by the shell plug-in.
#pragma once

#include <functional>
#include <string>

#include "common/result.h"

namespace ornifen::host {

// Starts the default handler of `address` without blocking; `done` runs on the main thread
// with success or the desktop's error text. Call on the main thread.
void open_with_default_handler(const std::string& address, std::function<void(Result<void>)> done);

}  // namespace ornifen::host
