/*
 * Decides whether a page's command call may run. Ids without the exact "plugin:" prefix pass
 * unchecked while no application manifest is stored, and the channel fetch always passes. A denied
 * id is refused. Any other id returns only those allowed grant entries whose origin and window or
 * webview label fit the call.
 */
#include "acl/access_check.h"

namespace ornifen::acl {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// An entry fits when two things hold. First, its context must agree with the call's origin: local
// needs the application's origin, and remote needs another origin whose address matches the
// pattern. Second, at least one of its webview or window patterns must match, so an entry with no
// patterns never fits.
bool entry_matches(const GrantEntry& entry, const CommandCall& call) {
  const bool context_matches =
      entry.context == ExecutionContext::local
          ? call.origin.application_origin
          : !call.origin.application_origin &&
                pattern_matches(entry.remote_url_pattern, call.origin.remote_url);
  if (!context_matches) return false;
  for (const std::string& pattern : entry.webview_patterns) {
    if (pattern_matches(pattern, call.webview_label)) return true;
  }
  for (const std::string& pattern : entry.window_patterns) {
    if (pattern_matches(pattern, call.window_label)) return true;
  }
  return false;
}

}  // namespace

// Splits at the first "|". "plugin:window|set_title" gives "window" and "set_title",
// "plugin:a|b|c" gives "a" and "b|c", and "plugin:foo" gives "foo" with an empty command. The
// views point into command_id.
std::optional<PluginCommandName> parse_plugin_command(std::string_view command_id) {
  if (!command_id.starts_with(kPluginPrefix)) return std::nullopt;
  const std::string_view rest = command_id.substr(kPluginPrefix.size());
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return PluginCommandName{rest, {}};
  return PluginCommandName{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string not_allowed_text(std::string_view command_id) {
  return "Command " + std::string(command_id) + " not allowed by ACL";
}

AccessCheck::AccessCheck(CommandPermissions permissions) : permissions_(std::move(permissions)) {}

Result<std::vector<GrantEntry>> AccessCheck::check(const CommandCall& call) const {
  const bool application_command = !parse_plugin_command(call.command_id).has_value();
  if (application_command &&
      !permissions_.manifests.contains(std::string(kApplicationManifestKey))) {
    return std::vector<GrantEntry>{};
  }
  if (call.command_id == kChannelFetchCommand) return std::vector<GrantEntry>{};

  const std::string id(call.command_id);
  // Denial is checked before the allowed map, so it wins over any allowed entry.
  if (permissions_.grant.denied.contains(id)) return Error{not_allowed_text(id)};

  std::vector<GrantEntry> matching;
  if (const auto allowed = permissions_.grant.allowed.find(id);
      allowed != permissions_.grant.allowed.end()) {
    for (const GrantEntry& entry : allowed->second) {
      if (entry_matches(entry, call)) matching.push_back(entry);
    }
  }
  // A known command whose entries all fail to fit gets the same refusal as an unknown one.
  if (matching.empty()) return Error{not_allowed_text(id)};
  return matching;
}

bool pattern_matches(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with one backtracking point for the last "*".
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (star != std::string_view::npos) {
      // The last "*" swallows one more character. For "ma*n" against "main", "*" first takes
      // nothing, "n" fails on "i", so "*" takes "i" and "n" then matches.
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace ornifen::acl
