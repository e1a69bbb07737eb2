// Where the host routes a page's call, without a window: the command handler, the access
// check, the plug-ins, and the answers for calls that nothing takes.
#include "host/command_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "fake_command_host.h"

namespace ornifen::host {
namespace {

using bridge::Json;
using testing::Answer;
using testing::FakeCommandHost;

// The "window" family as a stand-in: answers `title` and knows nothing else.
class FakeWindowFamily final : public Plugin {
 public:
  std::string_view name() const override { return "window"; }
  bool handle(PluginCall& call) override {
    calls.push_back(call.command);
    if (call.command != "title") return false;
    call.reply(true, "ornifen");
    return true;
  }
  std::vector<std::string> calls;
};

std::vector<Answer> refusal(const std::string& text) { return {Answer{false, text}}; }

struct Routing : ::testing::Test {
  FakeCommandHost host;
  FakeWindowFamily window_family;
  std::vector<std::string> handled;
  CommandRouter router{acl::AccessCheck(acl::build_command_permissions()),
                       {&window_family},
                       [this](bridge::CommandHost&, bridge::CommandRequest& request) {
                         handled.push_back(request.name);
                         if (request.name != "note_select") return false;
                         request.reply(true, "[]");
                         request.reply(false, "a second answer never reaches the page");
                         return true;
                       },
                       host};

  std::vector<Answer> call(const std::string& name, Caller caller = {"main", "main", {}, nullptr}) {
    auto answers = std::make_shared<std::vector<Answer>>();
    router.route({name, Json::object(),
                  [answers](bool ok, bridge::ReplyValue value) {
                    answers->push_back({ok, value.to_json()});
                  }},
                 caller);
    return *answers;
  }
};

TEST_F(Routing, EachCallIsAnsweredExactlyOnce) {
  const std::vector<std::pair<std::string, Answer>> cases = {
      {"note_select", {true, "[]"}},
      {"Note_select", {false, "Command Note_select not found"}},
      {"Plugin:window|title", {false, "Command Plugin:window|title not found"}},
      {"plugin:window|title", {true, "ornifen"}},
      {"plugin:window|scale_factor",
       {false, "Command plugin:window|scale_factor is not implemented by this program"}},
      {"plugin:menu|new", {false, "Command plugin:menu|new is not implemented by this program"}},
      {"plugin:window|set_title", {false, "Command plugin:window|set_title not allowed by ACL"}},
      {"plugin:shell|execute", {false, "Command plugin:shell|execute not allowed by ACL"}},
  };
  for (const auto& [name, answer] : cases) {
    EXPECT_EQ(call(name), std::vector<Answer>{answer}) << name;
  }
  // Refused plug-in commands never reach the plug-in; the application's names never reach
  // the access check.
  EXPECT_EQ(window_family.calls, (std::vector<std::string>{"title", "scale_factor"}));
  EXPECT_EQ(handled,
            (std::vector<std::string>{"note_select", "Note_select", "Plugin:window|title"}));
}

TEST_F(Routing, OtherWindowsAndRemotePagesAreRefused) {
  for (const char* label : {"Main", "main2", "settings", ""}) {
    EXPECT_EQ(call("plugin:window|title", {label, label, {}, nullptr}),
              refusal("Command plugin:window|title not allowed by ACL"))
        << label;
  }
  const Caller remote{"main", "main", {false, "https://example.com/"}, nullptr};
  EXPECT_EQ(call("plugin:window|title", remote),
            refusal("Command plugin:window|title not allowed by ACL"));
  EXPECT_EQ(call("note_select", remote),
            refusal("Command note_select is only available to the application's own pages"));
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(window_family.calls.empty());
}

}  // namespace
}  // namespace ornifen::host
