// The application's own origin: the custom URI scheme under which the window's page and its
// files are served from the asset store.
#pragma once

#include <string>
#include <string_view>

namespace ornifen::host {

inline constexpr std::string_view kAppScheme = "ornifen";
inline constexpr std::string_view kAppOrigin = "ornifen://localhost";

// The address of `page`, a path inside the application's own files, or `page` itself when it
// already is a full address. The page shell "index.html" opens at the root path.
std::string app_url(std::string_view page);

// Whether `uri` belongs to the application's own origin.
bool is_app_origin(std::string_view uri);

}  // namespace ornifen::host
