// A bridge message becomes a routed call of its window; a malformed one, or one from another
// frame or origin, is answered without reaching the application's commands.
#include "host/bridge_message.h"

#include <gtest/gtest.h>

#include "acl/command_permissions.h"
#include "fake_command_host.h"

namespace ornifen::host {
namespace {

using bridge::Json;
using testing::Answer;
using testing::FakeCommandHost;

class FakeWindow final : public Window {
 public:
  std::string_view label() const override { return "main"; }
  bool is_resizable() const override { return true; }
  bool is_maximized() const override { return false; }
  void maximize() override {}
  void unmaximize() override {}
};

TEST(BridgeMessage, CallsOfTheWindowsPageReachTheHandlerAndOthersAreAnswered) {
  FakeCommandHost host;
  FakeWindow window;
  std::vector<Json> handled;
  CommandRouter router(
      acl::AccessCheck(acl::build_command_permissions()), {},
      [&](bridge::CommandHost&, bridge::CommandRequest& request) {
        handled.push_back({request.name, std::get<Json>(request.payload)});
        request.reply(true, nullptr);
        return true;
      },
      host);
  const auto send = [&](BridgeMessage message) {
    std::vector<Answer> answers;
    route_bridge_message(router, window, std::move(message),
                         [&](bool ok, bridge::ReplyValue value) {
                           answers.push_back({ok, value.to_json()});
                         });
    return answers;
  };

  auto answers = send({R"({"cmd":"note_select","args":{"id":3}})", std::nullopt});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(handled, (std::vector<Json>{{"note_select", {{"id", 3}}}}));

  const std::string refused =
      "Command note_select is only available to the application's own pages";
  std::string too_deep = R"({"cmd":"note_select","args":)";
  too_deep += std::string(1000, '[') + std::string(1000, ']') + "}";
  struct Case {
    BridgeMessage message;
    std::string text;
  };
  for (const Case& each : {
           Case{{R"({"cmd":"note_select"})", "https://example.com"}, refused},
           Case{{too_deep, std::nullopt}, "the command bridge received a malformed call"},
           Case{{R"({"args":{}})", std::nullopt}, "the command bridge received a malformed call"},
           Case{{R"({"cmd":"x","bytes":[256]})", std::nullopt},
                "the command bridge received a malformed call"},
       }) {
    answers = send(each.message);
    ASSERT_EQ(answers.size(), 1u) << each.message.call_text.substr(0, 40);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].value, each.text);
  }
  EXPECT_EQ(handled.size(), 1u);
}

}  // namespace
}  // namespace ornifen::host
