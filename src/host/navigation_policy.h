// Where the window's web view may go, the same for every engine: it stays on the
// application's own pages. A document from any other address never replaces the page, a
// subframe may show a web page (the command bridge refuses its calls), and a new window is
// never opened (the shell plug-in hands web links to the desktop). Portable;
// any thread.
#pragma once

#include <string_view>

namespace ornifen::host {

// Whether the main frame may show the document at `uri`, the app origin being `origin`.
bool may_show_in_main_frame(std::string_view uri, std::string_view origin);

// Whether a navigation to `uri` may start in a frame that the engine does not name yet (it may
// be the main frame or a subframe): the application's own pages and web (http, https)
// addresses may, a web address to be refused as the main frame's document once its response
// names the frame; every other address (about:blank, about:srcdoc, data:, blob:, file:, any
// other scheme) is refused at once, since such a document replaces the page without a
// response to check. An engine that names the frame at the start decides by
// may_show_in_main_frame for the main frame.
bool may_start_in_unnamed_frame(std::string_view uri, std::string_view origin);

// Whether the page may open a window of its own: never.
inline constexpr bool kNewWindowsAllowed = false;

}  // namespace ornifen::host
