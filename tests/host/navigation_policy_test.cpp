#include "host/navigation_policy.h"

#include <gtest/gtest.h>

#include <string_view>

#include "host/app_origin.h"

namespace ornifen::host {
namespace {

struct Target {
  std::string_view uri;
  bool in_main_frame;
  bool in_unnamed_frame;
};

TEST(NavigationPolicy, OnlyOwnPagesBecomeTheTopDocumentAndNoDocumentWithoutAResponseLoads) {
  const Target targets[] = {
      {"ornifen://localhost/", true, true},
      {"ornifen://localhost", true, true},
      {"ornifen://localhost/sessions?x=1#top", true, true},
      {"ornifen://localhost.example.com/", false, false},
      {"ornifen://localhostile/", false, false},
      {"https://example.com/", false, true},
      {"HTTP://127.0.0.1:8080/framed", false, true},
      {"about:blank", false, false},
      {"about:blank#x", false, false},
      {"about:srcdoc", false, false},
      {"data:text/html,<p>x</p>", false, false},
      {"blob:ornifen://localhost/2f0c", false, false},
      {"file:///etc/passwd", false, false},
      {"httpx://example.com/", false, false},
      {"javascript:alert(1)", false, false},
      {"", false, false},
  };
  for (const Target& target : targets) {
    EXPECT_EQ(may_show_in_main_frame(target.uri, kAppOrigin), target.in_main_frame) << target.uri;
    EXPECT_EQ(may_start_in_unnamed_frame(target.uri, kAppOrigin), target.in_unnamed_frame)
        << target.uri;
  }
}

}  // namespace
}  // namespace ornifen::host
