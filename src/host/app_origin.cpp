#include "host/app_origin.h"

namespace ornifen::host {

std::string app_url(std::string_view page, std::string_view origin) {
  if (page.find("://") != std::string_view::npos) return std::string(page);
  std::string url(origin);
  // The page shell is what the root path serves; opening it there lets the page's router
  // start at its index route rather than at a route named "index.html".
  if (page == "index.html") return url + "/";
  if (!page.starts_with('/')) url += '/';
  url += page;
  return url;
}

bool is_app_origin(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace ornifen::host
