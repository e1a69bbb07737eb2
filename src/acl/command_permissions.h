// The compiled-in access control of the host's plug-in commands ("plugin:<family>|<name>"):
// the permission manifests of the ten plug-in families the program carries and the grant
// it makes to its one window "main". Built from constants by the start-up and handed to the
// host, which asks access_check.h before it runs any plug-in command. Nothing changes it
// after start-up.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ornifen::acl {

struct PluginPermission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::vector<nlohmann::json>> scope_allowed;
  std::optional<std::vector<nlohmann::json>> scope_denied;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;  // positive when present
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;  // identifiers, in stored order
};

struct PluginManifest {
  PermissionSet default_set;
  std::map<std::string, PluginPermission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<nlohmann::json> scope_schema;
};

enum class ExecutionContext { local, remote };

struct GrantEntry {
  ExecutionContext context = ExecutionContext::local;
  std::string remote_url_pattern;  // only for remote entries
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_id;
};

struct CommandGrant {
  std::map<std::string, std::vector<GrantEntry>> allowed;
  std::map<std::string, std::vector<GrantEntry>> denied;
  std::map<std::uint64_t, nlohmann::json> allowed_scopes;
  std::map<std::uint64_t, nlohmann::json> denied_scopes;
};

struct CommandPermissions {
  std::map<std::string, PluginManifest> manifests;  // by family name
  CommandGrant grant;
};

// The key under which an application manifest would be stored; the program carries none.
inline constexpr std::string_view kApplicationManifestKey = "__app-acl__";

// The program's access-control data, built anew from constants on each call.
CommandPermissions build_command_permissions();

}  // namespace ornifen::acl
