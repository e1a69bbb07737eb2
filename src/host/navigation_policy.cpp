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
    return std::ranges::equal(scheme, web, [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == b;
    });
  });
}

}  // namespace

bool allowed_as_top_document(std::string_view uri) { return is_app_origin(uri); }

bool allowed_before_frame_is_known(std::string_view uri) {
  return is_app_origin(uri) || is_web_address(uri);
}

}  // namespace ornifen::host
