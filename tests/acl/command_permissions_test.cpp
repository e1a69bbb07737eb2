/*
 * These tests check what build_command_permissions produces: ten plug-in manifests and one grant.
 * Each command in a family gets one allow permission and one deny permission, with a fixed id and
 * description wording. Each family has a default set that lists only its own allow ids, and shell
 * is the only family with a scope schema. The grant is compared against the hand-written list in
 * granted_commands.h. A separate test checks the structure of the shell scope schema field by
 * field.
 */
#include "acl/command_permissions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "granted_commands.h"

namespace ornifen::acl {
namespace {

// Permission ids spell command names with dashes, so "set_icon" becomes "set-icon". The string is
// taken by value, so the caller's copy is left unchanged.
std::string dashed(std::string name) {
  for (char& c : name) c = c == '_' ? '-' : c;
  return name;
}

TEST(CommandPermissions, CarriesTenFamiliesWithTheirCommandsAndPermissions) {
  const CommandPermissions permissions = build_command_permissions();
  // Listed in the order the manifests iterate. The counts sum to 6+4+5+22+8+1+5+11+12+64 = 138
  // commands, which the checks at the end of the test rely on.
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"app", 6},       {"event", 4}, {"image", 5}, {"menu", 22},    {"path", 8},
      {"resources", 1}, {"shell", 5}, {"tray", 11}, {"webview", 12}, {"window", 64}};

  ASSERT_EQ(permissions.manifests.size(), expected.size());
  // The iterator advances in step with `expected`, so the family names must match in order as well
  // as in content.
  auto family = permissions.manifests.begin();
  std::size_t commands = 0, total_permissions = 0;
  for (const auto& [name, command_count] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(family->first, name);
    const PluginManifest& manifest = family->second;
    // Two permissions per command: window's 64 commands give 128 entries.
    EXPECT_EQ(manifest.permissions.size(), 2 * command_count);
    EXPECT_TRUE(manifest.permission_sets.empty());
    EXPECT_EQ(manifest.scope_schema.has_value(), name == "shell");

    std::size_t allows = 0;
    for (const auto& [id, permission] : manifest.permissions) {
      EXPECT_EQ(id, permission.identifier);
      EXPECT_FALSE(permission.scope_allowed || permission.scope_denied || permission.platforms ||
                   permission.version);
      ASSERT_TRUE(permission.description.has_value());
      // Any id without the "allow-" prefix is treated as a deny, and the id check below then
      // requires it to read "deny-" plus the command.
      const bool allow = id.starts_with("allow-");
      const auto& listed = allow ? permission.commands_allowed : permission.commands_denied;
      ASSERT_EQ(listed.size(), 1u) << id;
      EXPECT_TRUE((allow ? permission.commands_denied : permission.commands_allowed).empty());
      // For example, command "emit_to" must be listed under the id "allow-emit-to".
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + dashed(listed[0]));
      // The description keeps the underscore form of the name, not the dashed id form.
      EXPECT_EQ(*permission.description, (allow ? "Enables the " : "Denies the ") + listed[0] +
                                             " command without any pre-configured scope.");
      if (allow) {
        ++allows;
        // Each allow id has a matching deny id. With n allows among 2n unique ids, allows and
        // denies pair off exactly.
        EXPECT_TRUE(manifest.permissions.contains("deny-" + dashed(listed[0])));
      }
    }
    EXPECT_EQ(allows, command_count);

    EXPECT_EQ(manifest.default_set.identifier, "default");
    EXPECT_FALSE(manifest.default_set.permissions.empty());
    // A default set may name only allow ids that exist in the same manifest.
    for (const std::string& id : manifest.default_set.permissions) {
      EXPECT_TRUE(id.starts_with("allow-") && manifest.permissions.contains(id)) << id;
    }
    // Shell's default set holds the single "allow-open", and its description is a longer text
    // naming the granted command. Every other family uses the one fixed sentence.
    if (name == "shell") {
      EXPECT_EQ(manifest.default_set.permissions, std::vector<std::string>{"allow-open"});
      EXPECT_NE(manifest.default_set.description.find("#### Granted Permissions"),
                std::string::npos);
      EXPECT_NE(manifest.default_set.description.find("`open`"), std::string::npos);
    } else {
      EXPECT_EQ(manifest.default_set.description, "Default permissions for the plugin.");
    }
    commands += command_count;
    total_permissions += manifest.permissions.size();
    ++family;
  }
  // 138 commands, doubled into 276 permissions.
  EXPECT_EQ(commands, 138u);
  EXPECT_EQ(total_permissions, 276u);
  // The manifests hold only plug-in families; nothing is stored under kApplicationManifestKey.
  EXPECT_FALSE(permissions.manifests.contains(std::string(kApplicationManifestKey)));
}

TEST(CommandPermissions, DefaultSetsKeepTheirStoredOrder) {
  const CommandPermissions permissions = build_command_permissions();
  // The webview list is not alphabetical, since "allow-internal-..." would sort first, so this
  // fails if the default sets are ever re-sorted.
  EXPECT_EQ(permissions.manifests.at("webview").default_set.permissions,
            (std::vector<std::string>{"allow-webview-position", "allow-webview-size",
                                      "allow-internal-toggle-devtools"}));
  EXPECT_EQ(
      permissions.manifests.at("event").default_set.permissions,
      (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  const auto& window = permissions.manifests.at("window").default_set.permissions;
  // Window's default set has 23 ids; only its ends are checked here.
  ASSERT_EQ(window.size(), 23u);
  EXPECT_EQ(window.front(), "allow-scale-factor");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
}

TEST(CommandPermissions, GrantsExactlyTheSeventyNineCommandsToMain) {
  const CommandGrant grant = build_command_permissions().grant;
  std::set<std::string> granted;
  // Keys are command ids such as "plugin:window|title", and each must carry exactly one grant
  // entry.
  for (const auto& [id, entries] : grant.allowed) {
    granted.insert(id);
    ASSERT_EQ(entries.size(), 1u) << id;
    // Each entry is a local grant scoped to the window named "main", with no webview pattern and
    // no scope id.
    EXPECT_EQ(entries[0].context, ExecutionContext::local);
    EXPECT_EQ(entries[0].window_patterns, std::vector<std::string>{"main"});
    EXPECT_TRUE(entries[0].webview_patterns.empty());
    EXPECT_FALSE(entries[0].scope_id.has_value());
  }
  // The count and the set equality together catch both a wrong grant and a hand list that has
  // drifted.
  EXPECT_EQ(granted.size(), 79u);
  EXPECT_EQ(granted, expected_granted_ids());
  // The grant only allows: it has no denials and no scopes on either side.
  EXPECT_TRUE(grant.denied.empty());
  EXPECT_TRUE(grant.allowed_scopes.empty());
  EXPECT_TRUE(grant.denied_scopes.empty());
}

TEST(CommandPermissions, ShellScopeSchemaDescribesOneEntry) {
  // The dereference relies on shell carrying a schema, which the first test asserts.
  const nlohmann::json schema = *build_command_permissions().manifests.at("shell").scope_schema;
  ASSERT_TRUE(schema.is_object());
  EXPECT_EQ(schema["$schema"], "http://json-schema.org/draft-07/schema#");
  EXPECT_EQ(schema["title"], "Entry");
  EXPECT_EQ(schema["type"], "object");
  // JSON array equality depends on order, so the required names must appear in exactly this order.
  EXPECT_EQ(schema["required"], nlohmann::json({"args", "cmd", "name", "sidecar"}));
  EXPECT_EQ(schema["properties"]["name"]["type"], "string");
  EXPECT_EQ(schema["properties"]["cmd"]["type"], "string");
  EXPECT_EQ(schema["properties"]["sidecar"]["type"], "boolean");
  // The args property points into the schema's own definitions through an allOf wrapper.
  EXPECT_EQ(schema["properties"]["args"]["allOf"][0]["$ref"], "#/definitions/ShellAllowedArgs");

  // The cmd description must mention every path variable below.
  const std::string cmd = schema["properties"]["cmd"]["description"];
  for (const char* variable :
       {"$AUDIO",    "$CACHE",        "$CONFIG",   "$DATA",  "$LOCALDATA", "$DESKTOP", "$DOCUMENT",
        "$DOWNLOAD", "$EXE",          "$FONT",     "$HOME",  "$PICTURE",   "$PUBLIC",  "$RUNTIME",
        "$TEMPLATE", "$VIDEO",        "$RESOURCE", "$APP",   "$LOG",       "$TEMP",    "$APPCONFIG",
        "$APPDATA",  "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    // Each variable stands as a whole word ("$APP" must not only appear inside "$APPDATA").
    bool whole_word = false;
    // The loop tries each occurrence until one ends the text or is followed by a non-capital.
    // "$APP" found inside "$APPDATA" is followed by 'D', so the search goes on.
    for (std::size_t at = cmd.find(variable); at != std::string::npos && !whole_word;
         at = cmd.find(variable, at + 1)) {
      const std::size_t end = at + std::string(variable).size();
      // Casting to unsigned char keeps std::isupper defined for bytes above 0x7F.
      whole_word = end == cmd.size() || !std::isupper(static_cast<unsigned char>(cmd[end]));
    }
    EXPECT_TRUE(whole_word) << variable;
  }

  // ShellAllowedArgs is either a boolean or an array of ShellAllowedArg.
  const auto& args = schema["definitions"]["ShellAllowedArgs"]["anyOf"];
  EXPECT_EQ(args[0]["type"], "boolean");
  EXPECT_EQ(args[1]["items"]["$ref"], "#/definitions/ShellAllowedArg");
  // ShellAllowedArg is either a plain string or an object whose only property, "validator", is a
  // required string.
  const auto& arg = schema["definitions"]["ShellAllowedArg"]["anyOf"];
  EXPECT_EQ(arg[0]["type"], "string");
  EXPECT_EQ(arg[1]["required"], nlohmann::json({"validator"}));
  EXPECT_EQ(arg[1]["properties"].size(), 1u);
  EXPECT_EQ(arg[1]["properties"]["validator"]["type"], "string");
}

}  // namespace
}  // namespace ornifen::acl
