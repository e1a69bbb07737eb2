/*
 * Tests that AccessCheck, built from the command permissions, lets a "plugin:family|command" call
 * through only when it is in the granted set, only for the window labelled exactly "main" and only
 * from the default origin, while names without that prefix pass with no grant entries. The
 * fixture's check helper puts one label in both label fields with a default origin, and
 * expect_refused asserts the exact refusal text. Further tests cover how plugin names split and
 * how label patterns match.
 */
#include "acl/access_check.h"

#include <gtest/gtest.h>

#include <string>

#include "granted_commands.h"

namespace ornifen::acl {
namespace {

class AccessCheckTest : public ::testing::Test {
 protected:
  // The default CallOrigin is the one that granted commands are accepted from in these tests.
  Result<std::vector<GrantEntry>> check(std::string_view id, std::string_view window = "main") {
    return access.check(CommandCall{id, window, window, CallOrigin{}});
  }
  static void expect_refused(const Result<std::vector<GrantEntry>>& result, std::string_view id) {
    ASSERT_FALSE(result.ok()) << id;
    // The refusal text is compared whole, so any change to its wording fails these tests.
    EXPECT_EQ(result.error().text, "Command " + std::string(id) + " not allowed by ACL");
  }

  AccessCheck access{build_command_permissions()};
};

TEST_F(AccessCheckTest, EveryCarriedCommandIsLetThroughExactlyWhenGranted) {
  const std::set<std::string> granted = expected_granted_ids();
  std::size_t let_through = 0, refused = 0;
  for (const auto& [family, manifest] : access.permissions().manifests) {
    for (const auto& [id, permission] : manifest.permissions) {
      // Permissions that list no commands are skipped; for the others only the first allowed
      // command is tried.
      if (permission.commands_allowed.empty()) continue;
      // For example, family "window" with command "title" gives "plugin:window|title".
      const std::string command = "plugin:" + family + "|" + permission.commands_allowed[0];
      const auto result = check(command);
      if (granted.contains(command)) {
        ASSERT_TRUE(result.ok()) << command;
        // A granted command yields exactly one entry, whose window patterns are just "main".
        ASSERT_EQ(result->size(), 1u);
        EXPECT_EQ((*result)[0].window_patterns, std::vector<std::string>{"main"});
        ++let_through;
      } else {
        expect_refused(result, command);
        ++refused;
      }
    }
  }
  // Of the 138 permissions that list commands, 79 are granted; both counts must change with the
  // manifests or the grant.
  EXPECT_EQ(let_through, 79u);
  EXPECT_EQ(refused, 138u - 79u);
}

TEST_F(AccessCheckTest, RefusesCommandsOutsideTheGrant) {
  // Besides ungranted commands, the list covers a wrong case, a trailing space, a missing bar and
  // empty family and command.
  for (const char* id :
       {"plugin:window|set_title", "plugin:window|start_dragging", "plugin:webview|webview_size",
        "plugin:webview|webview_position", "plugin:webview|internal_toggle_devtools",
        "plugin:shell|execute", "plugin:shell|spawn", "plugin:shell|kill",
        "plugin:shell|stdin_write", "plugin:app|app_hide", "plugin:fs|read_file",
        "plugin:window|TITLE", "plugin:window|title ", "plugin:window", "plugin:", "plugin:|"}) {
    expect_refused(check(id), id);
  }
  // Granted commands as positive controls, so the refusals above are not all caused by the
  // fixture.
  EXPECT_TRUE(check("plugin:window|title").ok());
  EXPECT_TRUE(check("plugin:webview|create_webview_window").ok());
  EXPECT_TRUE(check("plugin:shell|open").ok());
  EXPECT_TRUE(check("plugin:window|internal_toggle_maximize").ok());
}

TEST_F(AccessCheckTest, RefusesGrantedCommandsFromOtherWindows) {
  // Labels are compared exactly: a different case, extra or missing characters, an empty label and
  // a leading space all fail.
  for (const char* label : {"Main", "MAIN", "main2", "mainx", "amain", "mai", "", " main"}) {
    SCOPED_TRACE(label);
    expect_refused(check("plugin:window|title", label), "plugin:window|title");
    expect_refused(check("plugin:shell|open", label), "plugin:shell|open");
  }
}

TEST_F(AccessCheckTest, RefusesCallsFromARemoteOrigin) {
  // The same call as a granted one, differing only in its origin, must be refused.
  const auto result = access.check(
      CommandCall{"plugin:shell|open", "main", "main", CallOrigin{false, "https://example.com/"}});
  expect_refused(result, "plugin:shell|open");
}

TEST_F(AccessCheckTest, ApplicationCommandsAreNeverChecked) {
  // Only the exact lowercase "plugin:" prefix marks a plugin command; every other name, even an
  // unknown one, passes with no entries in any window.
  for (const char* id :
       {"note_select", "note_insert", "note_update", "note_delete", "session_select",
        "session_delete", "create_study_session", "start_study_session", "finish_study_session",
        "no_such_command", "Plugin:window|title", "PLUGIN:shell|open"}) {
    for (const char* label : {"main", "other"}) {
      const auto result = check(id, label);
      ASSERT_TRUE(result.ok()) << id;
      EXPECT_TRUE(result->empty());
    }
  }
  EXPECT_FALSE(parse_plugin_command("Plugin:window|title").has_value());
}

TEST_F(AccessCheckTest, ChannelFetchIsAlwaysLetThrough) {
  // The channel fetch command passes even from a label that no grant names.
  EXPECT_TRUE(check(kChannelFetchCommand, "any window").ok());
}

TEST(PluginCommandName, SplitsAtTheFirstBar) {
  // Only the first bar splits the name, so "a|b" stays the command; with no bar the command is
  // empty.
  const auto name = parse_plugin_command("plugin:window|a|b");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->family, "window");
  EXPECT_EQ(name->command, "a|b");
  EXPECT_EQ(parse_plugin_command("plugin:shell")->family, "shell");
  EXPECT_EQ(parse_plugin_command("plugin:shell")->command, "");
}

TEST(LabelPattern, MatchesWildcardsAndExactText) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // "*" matches any run including none and "?" exactly one character; "*b*b" needs the text to end
  // in b, so "abcbx" fails.
  for (const Case& c :
       {Case{"main", "main", true}, Case{"main", "Main", false}, Case{"main", "main1", false},
        Case{"main-*", "main-2", true}, Case{"main-*", "main-", true},
        Case{"main-*", "main", false}, Case{"*", "", true}, Case{"a?c", "abc", true},
        Case{"a?c", "ac", false}, Case{"*b*b", "abcbxb", true}, Case{"*b*b", "abcbx", false}}) {
    EXPECT_EQ(pattern_matches(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
  }
}

}  // namespace
}  // namespace ornifen::acl
