#include "assets/asset_resolver.h"

#include <gtest/gtest.h>

#include "fixture_tables.h"

namespace ornifen::assets {
namespace {

using testing::as_text;

std::string shell() {
  return as_text(*AssetStore(testing::fixture_table()).read_asset("/index.html"));
}

std::string file(std::string_view key) {
  return as_text(*AssetStore(testing::fixture_table()).read_asset(key));
}

struct Case {
  const char* request;
  const char* key;  // the stored file whose bytes answer
  const char* mime_type;
};

TEST(AssetResolver, AnswersRequestsFromTheStore) {
  const AssetStore store(testing::fixture_table());
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      // Client-side routes and other paths that name no file get the page shell.
      {"/notes", "/index.html", "text/html"},
      {"/sessions", "/index.html", "text/html"},
      {"/sessions/12/run/3", "/index.html", "text/html"},
      {"/notes/", "/index.html", "text/html"},
      // Letter case counts: a capital I misses and falls back to the shell.
      {"/Index.html", "/index.html", "text/html"},
      // Theme names with blanks and parentheses, escaped or not.
      {"/themes/Night%20Owl.json", "/themes/Night Owl.json", "application/json"},
      {"/themes/MagicWB%20%28Amiga%29.json", "/themes/MagicWB (Amiga).json", "application/json"},
      {"/themes/MagicWB%20(Amiga).json", "/themes/MagicWB (Amiga).json", "application/json"},
      {"/themes/MagicWB%20%28amiga%29.json", "/index.html", "text/html"},
      {"/themes/Dominion%20Day.json", "/themes/Dominion Day.json", "application/json"},
      {"/themes/No%20Such%20Theme.json", "/index.html", "text/html"},
      {"/themes/themelist.json", "/themes/themelist.json", "application/json"},
      // One trailing "/" is dropped.
      {"/assets/index-Fx1.js/", "/assets/index-Fx1.js", "text/javascript"},
      {"/assets/index-Fx1.css", "/assets/index-Fx1.css", "text/css"},
      // Empty and "." components vanish; "\" separates too; ".." is kept, so it only misses.
      {"//themes//./Night%20Owl.json", "/themes/Night Owl.json", "application/json"},
      {"/themes%5CNight%20Owl.json", "/themes/Night Owl.json", "application/json"},
      {"/%2Fthemes%2FNight%20Owl.json", "/themes/Night Owl.json", "application/json"},
      {"/docs/../about.html", "/index.html", "text/html"},
      // The ".html" and "/index.html" fallbacks.
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      // Content types: ".svg" by its extension, other files by their bytes first.
      {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
      {"/images/photo.txt", "/images/photo.txt", "image/png"},
      {"/notes.txt", "/notes.txt", "text/plain"},
      {"/missing.svg", "/index.html", "image/svg+xml"},
      {"/assets/missing.js", "/index.html", "text/html"},
      // A query or fragment is not part of the path the host passes; a literal "%" stays.
      {"/100%", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const AssetReply reply = resolve_asset_request(store, c.request);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.mime_type, c.mime_type);
    EXPECT_EQ(as_text(reply.body), file(c.key));
  }
}

TEST(AssetResolver, HtmlIsPassedOnAsUtf8Text) {
  const AssetReply shell_reply = resolve_asset_request(AssetStore(testing::fixture_table()), "/");
  EXPECT_EQ(shell_reply.content_type(), "text/html; charset=utf-8");
  EXPECT_EQ(as_text(shell_reply.body), shell());

  const AssetReply legacy =
      resolve_asset_request(AssetStore(testing::fixture_table()), "/legacy.html");
  EXPECT_EQ(legacy.mime_type, "text/html");
  // The Latin-1 "é" and the lone surrogate half become U+FFFD; the valid emoji stays.
  EXPECT_NE(as_text(legacy.body)
                .find("caf\xEF\xBF\xBD \xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD<"),
            std::string::npos);

  const AssetReply json =
      resolve_asset_request(AssetStore(testing::fixture_table()), "/themes/Night%20Owl.json");
  EXPECT_EQ(json.content_type(), "application/json");
}

TEST(AssetResolver, WithoutAPageShellAMissIsA400NamingThePath) {
  const AssetStore store(testing::no_page_table());
  const std::pair<const char*, const char*> cases[] = {
      {"/", "asset not found: index.html"},
      {"", "asset not found: index.html"},
      {"/index.html", "asset not found: index.html"},
      {"/notes", "asset not found: notes"},
      {"/notes/", "asset not found: notes"},
      {"/themes/Night%20Owl.json", "asset not found: themes/Night Owl.json"},
      {"/caf%E9", "asset not found: caf\xEF\xBF\xBD"},
      {"/a//b", "asset not found: a//b"},
  };
  for (const auto& [request, text] : cases) {
    SCOPED_TRACE(request);
    const AssetReply reply = resolve_asset_request(store, request);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.content_type(), "text/plain; charset=utf-8");
    EXPECT_EQ(as_text(reply.body), text);
  }
  const AssetReply found = resolve_asset_request(store, "/about.txt");
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(found.mime_type, "text/plain");
}

TEST(AssetResolver, TakesThePathOfAFullAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"ornifen://localhost/index.html", "/index.html"},
      {"ornifen://localhost", "/"},
      {"ornifen://localhost/", "/"},
      {"ornifen://localhost/themes/Night%20Owl.json?v=2#top", "/themes/Night%20Owl.json"},
      {"ornifen://localhost?x=1", "/"},
      {"ornifen:/notes", "/notes"},
      {"ornifen:index.html", "/index.html"},
      {"/notes#id", "/notes"},
      {"/a:b", "/a:b"},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(request_path_of_uri(uri), path) << uri;
}

}  // namespace
}  // namespace ornifen::assets
