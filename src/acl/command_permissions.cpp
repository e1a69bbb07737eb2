/*
 * Builds the program's CommandPermissions from the family table. Each family gets a manifest with
 * an allow- and a deny- permission per command, plus its default set. Then the default set, when
 * the family marks it granted, and the family's extra permissions become local grant entries for
 * the window "main".
 */
#include "acl/command_permissions.h"

#include <algorithm>

#include "acl/plugin_families.h"

namespace ornifen::acl {
namespace {

// Permission ids use hyphens where command names use underscores: "set_title" gives "set-title".
std::string permission_suffix(std::string_view command) {
  std::string suffix(command);
  std::replace(suffix.begin(), suffix.end(), '_', '-');
  return suffix;
}

PluginPermission allow_permission(std::string_view command) {
  PluginPermission permission;
  permission.identifier = "allow-" + permission_suffix(command);
  permission.description =
      "Enables the " + std::string(command) + " command without any pre-configured scope.";
  permission.commands_allowed.emplace_back(command);
  return permission;
}

PluginPermission deny_permission(std::string_view command) {
  PluginPermission permission;
  permission.identifier = "deny-" + permission_suffix(command);
  permission.description =
      "Denies the " + std::string(command) + " command without any pre-configured scope.";
  permission.commands_denied.emplace_back(command);
  return permission;
}

PluginManifest manifest_of(const PluginFamily& family) {
  PluginManifest manifest;
  for (std::string_view command : family.commands) {
    // The identifier is copied before the permission is moved into the map, because it serves as
    // both key and value.
    for (PluginPermission permission : {allow_permission(command), deny_permission(command)}) {
      std::string identifier = permission.identifier;
      manifest.permissions.emplace(std::move(identifier), std::move(permission));
    }
  }
  manifest.default_set.identifier = "default";
  manifest.default_set.description = family.name == "shell"
                                         ? std::string(kShellDefaultSetDescription)
                                         : std::string("Default permissions for the plugin.");
  manifest.default_set.permissions.assign(family.default_set.begin(), family.default_set.end());
  if (family.name == "shell") {
    // Parsed without exceptions, so malformed schema text does not throw here.
    manifest.scope_schema = nlohmann::json::parse(kShellScopeSchema, nullptr, false);
  }
  return manifest;
}

// Every command that `permission_id` allows becomes one local entry for the window "main".
void grant_permission(CommandGrant& grant, std::string_view family, const PluginManifest& manifest,
                      std::string_view permission_id) {
  const auto found = manifest.permissions.find(std::string(permission_id));
  // Identifiers the manifest lacks, such as a default-set name that matches no generated allow-
  // identifier, are skipped silently.
  if (found == manifest.permissions.end()) return;
  for (const std::string& command : found->second.commands_allowed) {
    GrantEntry entry;
    entry.context = ExecutionContext::local;
    entry.window_patterns.emplace_back(kMainWindowLabel);
    // The grant key keeps the command's underscores, e.g. "plugin:menu|set_text", the same form
    // the page sends.
    auto& entries = grant.allowed["plugin:" + std::string(family) + "|" + command];
    // Only the first entry per command is kept, so a command granted twice still has one entry.
    if (entries.empty()) entries.push_back(std::move(entry));
  }
}

}  // namespace

CommandPermissions build_command_permissions() {
  CommandPermissions permissions;
  for (const PluginFamily& family : plugin_families()) {
    PluginManifest& manifest =
        permissions.manifests.emplace(std::string(family.name), manifest_of(family)).first->second;
    // Of the table's families only webview leaves this false, so it is granted just its
    // also_granted list.
    if (family.default_set_granted) {
      for (const std::string& id : manifest.default_set.permissions) {
        grant_permission(permissions.grant, family.name, manifest, id);
      }
    }
    for (std::string_view id : family.also_granted) {
      grant_permission(permissions.grant, family.name, manifest, id);
    }
  }
  return permissions;
}

}  // namespace ornifen::acl
