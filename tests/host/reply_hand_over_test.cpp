// The form in which every engine hands a reply back to the page: small bodies in the envelope
// as JSON, large ones as a pickup address of the app origin, read once.
#include "host/reply_hand_over.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/app_origin.h"
#include "host/app_responses.h"

namespace ornifen::host {
namespace {

using bridge::Json;
using bridge::ReplyValue;

std::string envelope(const ReplyHandOver& reply) {
  std::string text;
  append_envelope_json(text, reply);
  return text;
}

TEST(ReplyHandOver, SmallBodiesTravelInTheEnvelope) {
  ReplyPickups pickups;
  struct Case {
    bool ok;
    ReplyValue value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {true, ReplyValue::json_text(R"([{"id":1}])"),
       R"({"status":200,"contentType":"application/json","body":[{"id":1}]})"},
      {false, "Failed to save note: \"quoted\"",
       R"({"status":400,"contentType":"application/json","body":"Failed to save note: \"quoted\""})"},
      // A text that is not UTF-8 is one, with U+FFFD in place of the invalid byte.
      {true, std::string("caf\xe9"),
       "{\"status\":200,\"contentType\":\"application/json\",\"body\":\"caf\xef\xbf\xbd\"}"},
  };
  for (const Case& each : cases) {
    const ReplyHandOver reply = hand_over(each.ok, each.value, kAppOrigin, pickups);
    ASSERT_TRUE(reply.body);
    EXPECT_EQ(envelope(reply), each.expected);
  }
}

TEST(ReplyHandOver, ALargeBodyWaitsAsAPickupThatIsServedOnceWithoutCache) {
  ReplyPickups pickups;
  const assets::AssetStore store = assets::embedded_asset_store();
  const std::string text(kPickupReplySize, 'x');
  const ReplyHandOver reply = hand_over(true, text, kLocalhostAppOrigin, pickups);
  ASSERT_FALSE(reply.body);
  EXPECT_EQ(reply.body_at, std::string(kLocalhostAppOrigin) + reply.body_at_path);
  const Json sent = Json::parse(envelope(reply));
  EXPECT_EQ(sent, (Json{{"status", 200},
                        {"contentType", "application/json"},
                        {"bodyAt", reply.body_at},
                        {"bodyIs", "text"}}));

  const auto served = answer_app_request(store, pickups, reply.body_at);
  EXPECT_EQ(served->status(), 200);
  EXPECT_EQ(served->content_type(), "text/plain; charset=utf-8");
  EXPECT_TRUE(served->no_store());
  EXPECT_EQ(served->body(), text);
  EXPECT_FALSE(answer_app_request(store, pickups, reply.body_at)->no_store());

  // Large JSON text waits as JSON; a large text that is not UTF-8 is escaped in the envelope.
  const ReplyHandOver json =
      hand_over(false, ReplyValue::json_text("[" + text + "]"), kAppOrigin, pickups);
  EXPECT_TRUE(json.body_is_json);
  EXPECT_EQ(answer_app_request(store, pickups, json.body_at)->content_type(), "application/json");
  EXPECT_TRUE(hand_over(true, text + "\xff", kAppOrigin, pickups).body);
}

}  // namespace
}  // namespace ornifen::host
