// Which addresses the window's web view may navigate to: the rule that every web-engine
// backend applies, kept apart from any engine. The view shows only the application's own
// pages; a subframe may show a web page (the command bridge refuses its calls), and nothing
// else is ever loaded. Pure functions; any thread.
#pragma once

#include <string_view>

namespace ornifen::host {

// Whether the top document may become `uri`: only the application's own pages.
bool allowed_as_top_document(std::string_view uri);

// Whether a navigation to `uri` may start when the engine does not say yet which frame it
// replaces: the application's own pages and web (http, https) addresses may, the latter
// to be refused once the engine names the frame as the top one; every other address
// (about:blank, about:srcdoc, data:, blob:, file:, any other scheme) is refused at once,
// since such a document may replace the page without a response to check.
bool allowed_before_frame_is_known(std::string_view uri);

}  // namespace ornifen::host
