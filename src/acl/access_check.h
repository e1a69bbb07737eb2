// The check the host runs on every command call of the page before it runs it. Plug-in
// commands ("plugin:" + family + "|" + name) run only when the grant allows them for the
// calling window; the application's own commands are let through to the dispatcher
// unchecked. Immutable after construction, so it may be asked from any thread at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acl/command_permissions.h"
#include "common/result.h"

namespace ornifen::acl {

// Where the calling page was served from: the application's own origin, or a remote one.
struct CallOrigin {
  bool application_origin = true;
  std::string remote_url;  // only when not the application's origin
};

struct CommandCall {
  std::string_view command_id;    // as the page sent it
  std::string_view window_label;  // "main"
  std::string_view webview_label;
  CallOrigin origin;
};

// A plug-in command id split into its family and command name.
struct PluginCommandName {
  std::string_view family;
  std::string_view command;
};

// The family and name of a plug-in command id, or nothing for an application command
// (any name that does not begin with "plugin:" exactly, letter case included).
std::optional<PluginCommandName> parse_plugin_command(std::string_view command_id);

// The host's internal command for fetching channel data; always let through.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__channel__|fetch";

class AccessCheck {
 public:
  explicit AccessCheck(CommandPermissions permissions);

  // The matching grant entries for a plug-in command (they travel with the call to the
  // plug-in); an empty list for an application command or the channel fetch, which are not
  // checked; or Error{"Command <id> not allowed by ACL"}.
  Result<std::vector<GrantEntry>> check(const CommandCall& call) const;

  const CommandPermissions& permissions() const { return permissions_; }

 private:
  CommandPermissions permissions_;
};

// The refusal text for `command_id`.
std::string not_allowed_text(std::string_view command_id);

// Matches a label or address against a pattern where "*" stands for any run of characters
// and "?" for one; everything else, letter case included, must match exactly.
bool pattern_matches(std::string_view pattern, std::string_view text);

}  // namespace ornifen::acl
