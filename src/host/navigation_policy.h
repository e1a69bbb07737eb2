// Where the window's web view may go, the same for every engine: it stays on the
// application's own pages. A document from any other address never replaces the page, and a
// new window is never opened (the shell plug-in hands web links to the desktop). Portable;
// any thread.
#pragma once

#include <string_view>

namespace ornifen::host {

// Whether the main frame may show the document at `uri`, the app origin being `origin`.
bool may_show_in_main_frame(std::string_view uri, std::string_view origin);

// Whether the page may open a window of its own: never.
inline constexpr bool kNewWindowsAllowed = false;

}  // namespace ornifen::host
