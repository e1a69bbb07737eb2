// Turns a request of the window's page for one of the application's own files into a reply
// from the AssetStore: percent-decoding, key rules, the ".html", "/index.html" and page-shell
// fallbacks, the content type, and the 400 reply when nothing matches. Used by the host's
// custom URI scheme handler; holds no platform types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_store.h"

namespace ornifen::assets {

struct AssetReply {
  int status = 200;       // 200, or 400 when no file matched
  std::string mime_type;  // "text/html", "image/svg+xml", ...
  std::string charset;    // "utf-8" for HTML and for the 400 text, otherwise empty
  std::vector<std::uint8_t> body;

  // The header form: mime_type, plus "; charset=<charset>" when a charset is set.
  std::string content_type() const;
};

// Answers `request_path`, the still percent-escaped path of the requested address (no
// scheme, host, query or fragment), e.g. "/themes/Night%20Owl.json" or "/".
AssetReply resolve_asset_request(const AssetStore& store, std::string_view request_path);

// The path part of a full address such as "ornifen://localhost/notes?x#y" ("/notes"), still
// percent-escaped; "/" when the address has no path.
std::string request_path_of_uri(std::string_view uri);

}  // namespace ornifen::assets
