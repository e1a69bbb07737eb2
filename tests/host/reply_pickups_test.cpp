// The large replies that wait for the page to fetch them: each under a path of its own that
// cannot be guessed from the others, and each handed out once.
#include "host/reply_pickups.h"

#include <gtest/gtest.h>

#include <regex>

namespace ornifen::host {
namespace {

TEST(ReplyPickups, EachBodyWaitsUnderAPathOfItsOwnAndIsHandedOutOnce) {
  ReplyPickups pickups;
  const std::string first = pickups.deposit({"caf\xc3\xa9", "text/plain; charset=utf-8"});
  const std::string second = pickups.deposit({"[1,2]", "application/json"});
  const std::regex form("/\\.ornifen-reply/[0-9a-f]{32}");
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  EXPECT_NE(first, second);

  const auto taken = pickups.take(second);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->body, "[1,2]");
  EXPECT_EQ(taken->content_type, "application/json");
  EXPECT_FALSE(pickups.take(second)) << "a body is fetched once";

  // An asset's path, a path of the same form that was never handed out, and a path with
  // something more after it are no pickups.
  EXPECT_FALSE(pickups.take("/index.html"));
  EXPECT_FALSE(pickups.take("/.ornifen-reply/00000000000000000000000000000000"));
  EXPECT_FALSE(pickups.take(first + "/"));

  pickups.forget(first);
  EXPECT_FALSE(pickups.take(first)) << "a forgotten body is gone";
  pickups.forget(first);
}

}  // namespace
}  // namespace ornifen::host
