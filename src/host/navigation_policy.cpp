/*
 * Decides which addresses the web view may load: the main frame only the app origin, and a frame
 * not yet named also http and https addresses.
 */
#include "host/navigation_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "host/app_origin.h"

namespace ornifen::host {
namespace {

bool is_web_address(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = uri.substr(0, colon);
  constexpr std::array<std::string_view, 2> kWebSchemes{"http", "https"};
  return std::ranges::any_of(kWebSchemes, [&](std::string_view web) {
    // The scheme is lower-cased before comparing, so "HTTPS:" passes; a URI with no colon is never
    // a web address.
    return std::ranges::equal(scheme, web, [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == b;
    });
  });
}

}  // namespace

bool may_show_in_main_frame(std::string_view uri, std::string_view origin) {
  return is_app_origin(uri, origin);
}

bool may_start_in_unnamed_frame(std::string_view uri, std::string_view origin) {
  return is_app_origin(uri, origin) || is_web_address(uri);
}

}  // namespace ornifen::host
