/*
 * Finds a reply's media type in two independent ways that share no state. sniff_media_type
 * compares the first bytes against a fixed table of signatures in table order, then tries a
 * RIFF/WEBP check, and tries HTML only after that. media_type_of_extension takes the last path
 * component, lowercases its final extension and looks it up in a second fixed table. Both return
 * nothing rather than guess.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace ornifen::assets {
namespace {

// substr clamps to the available length, so bytes shorter than the signature compare unequal; for
// example, two bytes never match a four-byte signature.
bool starts_with_bytes(std::string_view bytes, std::string_view signature) {
  return bytes.substr(0, signature.size()) == signature;
}

// Only the input bytes are uppercased, so every prefix passed in must already be uppercase or free
// of letters, as each entry of kOpenings is.
bool starts_with_ignoring_case(std::string_view bytes, std::string_view prefix) {
  if (bytes.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast to unsigned char keeps bytes of 0x80 and above valid arguments to toupper.
    if (std::toupper(static_cast<unsigned char>(bytes[i])) != prefix[i]) return false;
  }
  return true;
}

// The opening tags that mark a document as HTML, each followed by a blank or ">".
bool looks_like_html(std::string_view bytes) {
  // A UTF-8 byte order mark and leading white space are skipped, so that a document opening with
  // either is still recognised.
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && (bytes[0] == ' ' || bytes[0] == '\t' || bytes[0] == '\n' ||
                            bytes[0] == '\r' || bytes[0] == '\f')) {
    bytes.remove_prefix(1);
  }
  static constexpr std::array<std::string_view, 17> kOpenings = {"<!DOCTYPE HTML",
                                                                 "<HTML",
                                                                 "<HEAD",
                                                                 "<SCRIPT",
                                                                 "<IFRAME",
                                                                 "<H1",
                                                                 "<DIV",
                                                                 "<FONT",
                                                                 "<TABLE",
                                                                 "<A",
                                                                 "<STYLE",
                                                                 "<TITLE",
                                                                 "<B",
                                                                 "<BODY",
                                                                 "<BR",
                                                                 "<P",
                                                                 "<!--"};
  for (std::string_view opening : kOpenings) {
    // An opening must be followed by at least one more byte, either a blank or ">". Thus "<br>"
    // matches "<BR". "<BODY>" first meets "<B" but its next byte 'O' fails, and it then matches
    // "<BODY". A tab or newline after the tag name does not count.
    if (starts_with_ignoring_case(bytes, opening) && bytes.size() > opening.size()) {
      const char next = bytes[opening.size()];
      if (next == ' ' || next == '>') return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string_view> sniff_media_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The string_view literals keep their embedded NUL bytes: "\x00\x00\x01\x00" read as a plain C
  // string would have length zero and match everything. The first matching signature wins.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kSignatures = {{
      {"\x89PNG\r\n\x1A\n"sv, "image/png"sv},
      {"\xFF\xD8\xFF"sv, "image/jpeg"sv},
      {"GIF87a"sv, "image/gif"sv},
      {"GIF89a"sv, "image/gif"sv},
      {"\x00\x00\x01\x00"sv, "image/x-icon"sv},
      {"%PDF-"sv, "application/pdf"sv},
      {"wOFF"sv, "font/woff"sv},
      {"wOF2"sv, "font/woff2"sv},
      {"\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
      {"OTTO"sv, "font/otf"sv},
      {"\x00"
       "asm"sv,
       "application/wasm"sv},
      {"PK\x03\x04"sv, "application/zip"sv},
      {"\x1F\x8B\x08"sv, "application/gzip"sv},
  }};
  for (const auto& [signature, type] : kSignatures) {
    if (starts_with_bytes(bytes, signature)) return type;
  }
  // In a RIFF file, the form type follows the four-byte tag and a four-byte length, hence offset
  // 8.
  if (starts_with_bytes(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  if (looks_like_html(bytes)) return "text/html";
  return std::nullopt;
}

std::optional<std::string_view> media_type_of_extension(std::string_view path) {
  // Only the last component counts, so a dot in a directory does not. For example, "/a.b/readme"
  // gives the name "readme", which has no dot and so no type.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The last dot is taken. For example, "app.min.JS" gives "JS", lowercased to "js", which maps to
  // text/javascript. A name ending in a dot gives an empty extension that matches nothing.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

  static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kExtensions = {{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"cjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"webmanifest", "application/manifest+json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"xml", "application/xml"},
      {"pdf", "application/pdf"},
  }};
  // A linear scan over the 26 pairs; an extension not listed yields nothing.
  for (const auto& [known, type] : kExtensions) {
    if (extension == known) return type;
  }
  return std::nullopt;
}

}  // namespace ornifen::assets
