/*
 * Answers the page's requests for the application's own files. request_path_of_uri cuts a full
 * address down to its escaped path. resolve_asset_request decodes that path and tries up to four
 * store keys in a fixed order. It picks a media type for the first hit and returns it, or a 400
 * plain-text reply naming the path.
 */
#include "assets/asset_resolver.h"

#include <cctype>
#include <optional>

#include "assets/content_type.h"
#include "assets/utf8_text.h"

namespace ornifen::assets {
namespace {

constexpr std::string_view kPageShellKey = "/index.html";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XY" becomes the byte XY; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "Night%20Owl" becomes "Night Owl", while "%zz" stays as it is. A decoded "%2F" is a "/", so
    // key_of later splits components at it.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return bytes;
}

// "/" and the components of `path`, where "/" and "\" both separate components, empty and
// "." components disappear and ".." stays as it is.
std::string key_of(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // The loop runs while start <= size so the text after the last separator is read too.
  // "a\\b//./c" gives "/a/b/c", and an empty path gives "/".
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

std::string media_type_for(std::string_view requested_path, std::string_view found_key,
                           std::string_view bytes) {
  // The order matters: ".svg" wins before sniffing, then the bytes, then the requested name's
  // extension, then the found key's. So "notes" served from "/notes.html" can still take its type
  // from ".html".
  if (requested_path.ends_with(".svg")) return "image/svg+xml";
  if (auto type = sniff_media_type(bytes)) return std::string(*type);
  if (auto type = media_type_of_extension(requested_path)) return std::string(*type);
  if (auto type = media_type_of_extension(found_key)) return std::string(*type);
  return "application/octet-stream";
}

}  // namespace

std::string AssetReply::content_type() const {
  if (charset.empty()) return mime_type;
  return mime_type + "; charset=" + charset;
}

AssetReply resolve_asset_request(const AssetStore& store, std::string_view request_path) {
  // Only one trailing "/" is dropped, so "docs/" is tried as "docs", "docs.html" and
  // "docs/index.html".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = to_utf8_lossy(percent_decode(request_path));
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // The page shell comes last, so any path that matches no file is answered with "/index.html"
  // when the store has it. An empty request tries "/index.html" first.
  const std::string candidates[] = {key_of(path), key_of(path + ".html"),
                                    key_of(path + "/index.html"), std::string(kPageShellKey)};
  for (const std::string& key : candidates) {
    auto bytes = store.read_asset(key);
    if (!bytes) continue;
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    AssetReply reply;
    reply.mime_type = media_type_for(path, key, view);
    if (reply.mime_type == "text/html") {
      // HTML bodies are re-encoded lossily into UTF-8 to match the declared charset; other types
      // keep their stored bytes.
      reply.charset = "utf-8";
      const std::string text = to_utf8_lossy(view);
      reply.body.assign(text.begin(), text.end());
    } else {
      reply.body = std::move(*bytes);
    }
    return reply;
  }

  AssetReply missing;
  missing.status = 400;
  missing.mime_type = "text/plain";
  missing.charset = "utf-8";
  const std::string text = "asset not found: " + path;
  missing.body.assign(text.begin(), text.end());
  return missing;
}

std::string request_path_of_uri(std::string_view uri) {
  // Skip "scheme:" and, when "//" follows, the authority up to the path.
  std::size_t start = 0;
  const std::size_t colon = uri.find(':');
  const bool has_scheme =
      colon != std::string_view::npos && colon > 0 &&
      std::isalpha(static_cast<unsigned char>(uri[0])) &&
      uri.substr(0, colon).find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") ==
          std::string_view::npos;
  if (has_scheme) {
    start = colon + 1;
    if (uri.substr(start, 2) == "//") {
      start = uri.find_first_of("/?#", start + 2);
      if (start == std::string_view::npos) return "/";
    }
  }
  const std::size_t end = uri.find_first_of("?#", start);
  std::string path(uri.substr(start, end == std::string_view::npos ? end : end - start));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

}  // namespace ornifen::assets
