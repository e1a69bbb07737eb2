// The application's own origin: where the window's page and its files are served from the
// asset store. An engine that can serve a scheme of its own (WebKitGTK) uses kAppOrigin; one
// that answers requests only for ordinary addresses (WebView2) uses kLocalhostAppOrigin, a
// host that never leaves the machine and whose requests the host answers before any is sent.
// Portable; any thread.
#pragma once

#include <string>
#include <string_view>

namespace ornifen::host {

inline constexpr std::string_view kAppScheme = "ornifen";
inline constexpr std::string_view kAppOrigin = "ornifen://localhost";
inline constexpr std::string_view kLocalhostAppOrigin = "https://ornifen.localhost";

// The address of `page`, a path inside the application's own files under `origin`, or `page`
// itself when it already is a full address. The page shell "index.html" opens at the root
// path.
std::string app_url(std::string_view page, std::string_view origin = kAppOrigin);

// Whether `uri` belongs to `origin`.
bool is_app_origin(std::string_view uri, std::string_view origin = kAppOrigin);

}  // namespace ornifen::host
