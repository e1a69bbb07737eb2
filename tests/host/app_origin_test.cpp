// Which addresses count as the application's own origin: only those the window may show as
// its page, never a look-alike that merely starts with the same letters.
#include "host/app_origin.h"

#include <gtest/gtest.h>

namespace ornifen::host {
namespace {

struct OriginCase {
  const char* address;
  bool own;
};

const OriginCase kOrigins[] = {
    {"ornifen://localhost", true},
    {"ornifen://localhost/", true},
    {"ornifen://localhost/index.html", true},
    {"ornifen://localhost/themes/Night%20Owl.json?v=2#top", true},
    {"ornifen://localhost?x=1", true},
    {"ornifen://localhost#top", true},

    // Another host whose name begins with the application's.
    {"ornifen://localhost.evil.example/", false},
    {"ornifen://localhost.evil.example", false},
    {"ornifen://localhostevil/", false},
    {"ornifen://localhost%2eevil.example/", false},
    // The application's name as user information in front of another host.
    {"ornifen://localhost@evil.example/", false},
    {"ornifen://localhost:pass@evil.example/", false},
    // Another port is another origin.
    {"ornifen://localhost:8080/", false},
    {"ornifen://localhost\\evil.example/", false},
    // The application's address inside another one.
    {"https://evil.example/ornifen://localhost/", false},
    {"https://evil.example/?next=ornifen://localhost/", false},
    {"https://localhost/", false},
    {"http://localhost/", false},
    {"file:///ornifen://localhost/", false},
    {"xornifen://localhost/", false},
    {"ornifenx://localhost/", false},
    {"ornifen:/localhost/", false},
    {"ornifen:localhost", false},
    {"ornifen:///localhost/", false},
    {" ornifen://localhost/", false},
    {"ornifen://", false},
    {"ornifen://local", false},
    {"", false},
};

// The origin that an engine without schemes of its own serves the page from.
const OriginCase kLocalhostOrigins[] = {
    {"https://ornifen.localhost", true},
    {"https://ornifen.localhost/", true},
    {"https://ornifen.localhost/themes/Night%20Owl.json?v=2#top", true},
    {"https://ornifen.localhost?x=1", true},

    {"https://ornifen.localhost.evil.example/", false},
    {"https://ornifen.localhostevil/", false},
    {"https://ornifen.localhost@evil.example/", false},
    {"https://ornifen.localhost:8443/", false},
    {"http://ornifen.localhost/", false},
    {"https://evil.example/https://ornifen.localhost/", false},
    {"ornifen://localhost/", false},
    {"https://localhost/", false},
    {"", false},
};

TEST(AppOrigin, TellsTheOwnOriginFromLookAlikes) {
  for (const OriginCase& origin : kOrigins) {
    EXPECT_EQ(is_app_origin(origin.address), origin.own) << origin.address;
    EXPECT_EQ(is_app_origin(origin.address, kAppOrigin), origin.own) << origin.address;
  }
  for (const OriginCase& origin : kLocalhostOrigins) {
    EXPECT_EQ(is_app_origin(origin.address, kLocalhostAppOrigin), origin.own) << origin.address;
  }
  // An address of the one origin never belongs to the other.
  EXPECT_FALSE(is_app_origin("https://ornifen.localhost/", kAppOrigin));
}

TEST(AppOrigin, PageAddressesLieInsideTheOwnOrigin) {
  EXPECT_EQ(app_url("index.html"), "ornifen://localhost/");
  EXPECT_EQ(app_url("themes/Dracula.json"), "ornifen://localhost/themes/Dracula.json");
  EXPECT_EQ(app_url("/notes"), "ornifen://localhost/notes");
  EXPECT_EQ(app_url("https://example.com/"), "https://example.com/");
  EXPECT_EQ(app_url("index.html", kLocalhostAppOrigin), "https://ornifen.localhost/");
  EXPECT_EQ(app_url("notes", kLocalhostAppOrigin), "https://ornifen.localhost/notes");
  for (const char* page : {"index.html", "themes/Dracula.json", "/notes"}) {
    EXPECT_TRUE(is_app_origin(app_url(page))) << page;
    EXPECT_TRUE(is_app_origin(app_url(page, kLocalhostAppOrigin), kLocalhostAppOrigin)) << page;
  }
}

}  // namespace
}  // namespace ornifen::host
