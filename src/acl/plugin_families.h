// The one table of facts behind the access-control data: each plug-in family the program
// carries, its commands and its default permission set, and what the program grants to its
// window. Internal to the acl module; command_permissions.cpp builds everything from it.
#pragma once

#include <span>
#include <string_view>

namespace ornifen::acl {

struct PluginFamily {
  std::string_view name;
  std::span<const std::string_view> commands;
  std::span<const std::string_view> default_set;   // permission identifiers, in stored order
  bool default_set_granted;                        // the whole default set is granted to "main"
  std::span<const std::string_view> also_granted;  // further single permissions granted
};

// In order of family name.
std::span<const PluginFamily> plugin_families();

// The description of the shell family's default set, and its scope schema as JSON text.
extern const std::string_view kShellDefaultSetDescription;
extern const std::string_view kShellScopeSchema;

// The one window the program grants commands to.
inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace ornifen::acl
