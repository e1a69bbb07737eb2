/*
 * Holds the constant facts the access-control data is built from. For each of ten plug-in families
 * it gives the command names in underscore form, the default permission set as hyphenated allow-
 * identifiers, whether that set is granted, and any permissions granted on their own.
 * plugin_families exposes the table in order of family name. command_permissions.cpp turns each
 * command into an allow-/deny- pair and each granted identifier into a local grant entry for
 * "main". The shell family also carries a default-set description and a JSON scope schema that go
 * only into its manifest.
 */
#include "acl/plugin_families.h"

#include <array>

namespace ornifen::acl {
namespace {

using Names = std::string_view;

// Command names stay in underscore form, because the grant keys "plugin:app|<name>" are built from
// these exact strings.
constexpr Names kAppCommands[] = {"app_hide",     "app_show", "default_window_icon",
                                  "host_version", "name",     "version"};
// The app family grants only these three queries by default. app_hide, app_show and
// default_window_icon get allow- permissions in the manifest but no grant entry, so calls to them
// are refused.
constexpr Names kAppDefault[] = {"allow-version", "allow-name", "allow-host-version"};

constexpr Names kEventCommands[] = {"emit", "emit_to", "listen", "unlisten"};
// A default set keeps its own order, which becomes the stored order of the manifest's default set
// and need not follow the command list. Here all four event commands are listed, so each is
// granted.
constexpr Names kEventDefault[] = {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};

constexpr Names kImageCommands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// All five image commands are in the default set, so the whole family is granted to "main".
constexpr Names kImageDefault[] = {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba",
                                   "allow-size"};

constexpr Names kMenuCommands[] = {"append",
                                   "create_default",
                                   "get",
                                   "insert",
                                   "is_checked",
                                   "is_enabled",
                                   "items",
                                   "new",
                                   "popup",
                                   "prepend",
                                   "remove",
                                   "remove_at",
                                   "set_accelerator",
                                   "set_as_app_menu",
                                   "set_as_help_menu_for_nsapp",
                                   "set_as_window_menu",
                                   "set_as_windows_menu_for_nsapp",
                                   "set_checked",
                                   "set_enabled",
                                   "set_icon",
                                   "set_text",
                                   "text"};
// Each of the menu commands has its identifier here, including the two "_for_nsapp" ones, so the
// whole family is granted. Every identifier must equal "allow-" plus the command with "_" turned
// into "-", or grant_permission finds nothing and the command stays refused.
constexpr Names kMenuDefault[] = {"allow-new",
                                  "allow-append",
                                  "allow-prepend",
                                  "allow-insert",
                                  "allow-remove",
                                  "allow-remove-at",
                                  "allow-items",
                                  "allow-get",
                                  "allow-popup",
                                  "allow-create-default",
                                  "allow-set-as-app-menu",
                                  "allow-set-as-window-menu",
                                  "allow-text",
                                  "allow-set-text",
                                  "allow-is-enabled",
                                  "allow-set-enabled",
                                  "allow-set-accelerator",
                                  "allow-set-as-windows-menu-for-nsapp",
                                  "allow-set-as-help-menu-for-nsapp",
                                  "allow-is-checked",
                                  "allow-set-checked",
                                  "allow-set-icon"};

constexpr Names kPathCommands[] = {"basename", "dirname",   "extname", "is_absolute",
                                   "join",     "normalize", "resolve", "resolve_directory"};
// Every path command is listed, in an order different from the command list, so the whole family
// is granted.
constexpr Names kPathDefault[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute"};

constexpr Names kResourcesCommands[] = {"close"};
// The resources family has one command, and it is granted.
constexpr Names kResourcesDefault[] = {"allow-close"};

constexpr Names kShellCommands[] = {"execute", "kill", "open", "spawn", "stdin_write"};
// Of the five shell commands only open is in the default set. So execute, kill, spawn and
// stdin_write have allow- permissions in the manifest but no grant entry, and any call to them is
// refused.
constexpr Names kShellDefault[] = {"allow-open"};

constexpr Names kTrayCommands[] = {"get_by_id",
                                   "new",
                                   "remove_by_id",
                                   "set_icon",
                                   "set_icon_as_template",
                                   "set_menu",
                                   "set_show_menu_on_left_click",
                                   "set_temp_dir_path",
                                   "set_title",
                                   "set_tooltip",
                                   "set_visible"};
// All tray commands are in the default set, so each one is granted to "main".
constexpr Names kTrayDefault[] = {"allow-new",
                                  "allow-get-by-id",
                                  "allow-remove-by-id",
                                  "allow-set-icon",
                                  "allow-set-menu",
                                  "allow-set-tooltip",
                                  "allow-set-title",
                                  "allow-set-visible",
                                  "allow-set-temp-dir-path",
                                  "allow-set-icon-as-template",
                                  "allow-set-show-menu-on-left-click"};

constexpr Names kWebviewCommands[] = {
    "create_webview",   "create_webview_window", "internal_toggle_devtools", "print",
    "reparent",         "set_webview_focus",     "set_webview_position",     "set_webview_size",
    "set_webview_zoom", "webview_close",         "webview_position",         "webview_size"};
// These three identifiers stay ungranted because webview's row sets default_set_granted to false.
// So webview_position, webview_size and internal_toggle_devtools are refused even though the
// manifest names them as its defaults.
constexpr Names kWebviewDefault[] = {"allow-webview-position", "allow-webview-size",
                                     "allow-internal-toggle-devtools"};
// The only webview permission granted. create_webview_window gets an entry, while every other
// webview command, create_webview included, is refused.
constexpr Names kWebviewAlsoGranted[] = {"allow-create-webview-window"};

// Every window command gets an allow-/deny- pair in the manifest, whether or not it is granted.
constexpr Names kWindowCommands[] = {"available_monitors",
                                     "center",
                                     "close",
                                     "create",
                                     "current_monitor",
                                     "cursor_position",
                                     "destroy",
                                     "hide",
                                     "inner_position",
                                     "inner_size",
                                     "internal_toggle_maximize",
                                     "is_closable",
                                     "is_decorated",
                                     "is_focused",
                                     "is_fullscreen",
                                     "is_maximizable",
                                     "is_maximized",
                                     "is_minimizable",
                                     "is_minimized",
                                     "is_resizable",
                                     "is_visible",
                                     "maximize",
                                     "minimize",
                                     "monitor_from_point",
                                     "outer_position",
                                     "outer_size",
                                     "primary_monitor",
                                     "request_user_attention",
                                     "scale_factor",
                                     "set_always_on_bottom",
                                     "set_always_on_top",
                                     "set_closable",
                                     "set_content_protected",
                                     "set_cursor_grab",
                                     "set_cursor_icon",
                                     "set_cursor_position",
                                     "set_cursor_visible",
                                     "set_decorations",
                                     "set_effects",
                                     "set_focus",
                                     "set_fullscreen",
                                     "set_icon",
                                     "set_ignore_cursor_events",
                                     "set_max_size",
                                     "set_maximizable",
                                     "set_min_size",
                                     "set_minimizable",
                                     "set_position",
                                     "set_progress_bar",
                                     "set_resizable",
                                     "set_shadow",
                                     "set_size",
                                     "set_skip_taskbar",
                                     "set_title",
                                     "set_title_bar_style",
                                     "set_visible_on_all_workspaces",
                                     "show",
                                     "start_dragging",
                                     "start_resize_dragging",
                                     "theme",
                                     "title",
                                     "toggle_maximize",
                                     "unmaximize",
                                     "unminimize"};
// Grants the queries on size, position, state, title, monitors, cursor position and theme, plus
// internal_toggle_maximize. Setters such as set_title, and show, hide and close, are not in this
// set and stay refused.
constexpr Names kWindowDefault[] = {"allow-scale-factor",
                                    "allow-inner-position",
                                    "allow-outer-position",
                                    "allow-inner-size",
                                    "allow-outer-size",
                                    "allow-is-fullscreen",
                                    "allow-is-minimized",
                                    "allow-is-maximized",
                                    "allow-is-focused",
                                    "allow-is-decorated",
                                    "allow-is-resizable",
                                    "allow-is-maximizable",
                                    "allow-is-minimizable",
                                    "allow-is-closable",
                                    "allow-is-visible",
                                    "allow-title",
                                    "allow-current-monitor",
                                    "allow-primary-monitor",
                                    "allow-monitor-from-point",
                                    "allow-available-monitors",
                                    "allow-cursor-position",
                                    "allow-theme",
                                    "allow-internal-toggle-maximize"};

// Rows give name, commands, default set, whether that set is granted, and extra grants, kept in
// order of family name as plugin_families promises. The spans refer to the static arrays above, so
// the views stay valid for the whole run.
constexpr PluginFamily kFamilies[] = {
    {"app", kAppCommands, kAppDefault, true, {}},
    {"event", kEventCommands, kEventDefault, true, {}},
    {"image", kImageCommands, kImageDefault, true, {}},
    {"menu", kMenuCommands, kMenuDefault, true, {}},
    {"path", kPathCommands, kPathDefault, true, {}},
    {"resources", kResourcesCommands, kResourcesDefault, true, {}},
    {"shell", kShellCommands, kShellDefault, true, {}},
    {"tray", kTrayCommands, kTrayDefault, true, {}},
    {"webview", kWebviewCommands, kWebviewDefault, false, kWebviewAlsoGranted},
    {"window", kWindowCommands, kWindowDefault, true, {}},
};

}  // namespace

// Returns a view of the static table; nothing is built or copied per call.
std::span<const PluginFamily> plugin_families() { return kFamilies; }

// Becomes the description of the shell manifest's default set; every other family gets a generic
// sentence instead.
const std::string_view kShellDefaultSetDescription =
    "This permission set configures which shell functionality is exposed by default.\n"
    "\n"
    "#### Granted Permissions\n"
    "\n"
    "It allows the `open` functionality without a pre-configured scope, for links to web\n"
    "addresses (`http:` and `https:`) and for `tel:` and `mailto:` links.\n";

// A JSON Schema for one shell scope entry: an object requiring args, cmd, name and sidecar. Its
// args is true for any arguments, false for none, or an ordered list whose items are fixed strings
// or objects holding only a validator regular expression. manifest_of parses it into the shell
// manifest's scope_schema, while the grant built from this table sets no scope_id.
const std::string_view kShellScopeSchema = R"json({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "title": "Entry",
  "description": "One command that pages may run through the shell plug-in.",
  "type": "object",
  "required": ["args", "cmd", "name", "sidecar"],
  "properties": {
    "args": {
      "description": "The arguments a page may pass to the command.",
      "allOf": [{"$ref": "#/definitions/ShellAllowedArgs"}]
    },
    "cmd": {
      "description": "The program to run. It may begin with one of the base-directory variables $AUDIO, $CACHE, $CONFIG, $DATA, $LOCALDATA, $DESKTOP, $DOCUMENT, $DOWNLOAD, $EXE, $FONT, $HOME, $PICTURE, $PUBLIC, $RUNTIME, $TEMPLATE, $VIDEO, $RESOURCE, $APP, $LOG, $TEMP, $APPCONFIG, $APPDATA, $APPLOCALDATA, $APPCACHE, $APPLOG.",
      "type": "string"
    },
    "name": {
      "description": "The name under which pages call the command.",
      "type": "string"
    },
    "sidecar": {
      "description": "Whether the command is a program shipped beside the application.",
      "type": "boolean"
    }
  },
  "definitions": {
    "ShellAllowedArgs": {
      "description": "The arguments allowed for a command: true for any, false for none, or the list of allowed arguments.",
      "anyOf": [
        {
          "description": "true allows any arguments, false none.",
          "type": "boolean"
        },
        {
          "description": "The allowed arguments, in order.",
          "type": "array",
          "items": {"$ref": "#/definitions/ShellAllowedArg"}
        }
      ]
    },
    "ShellAllowedArg": {
      "description": "One allowed argument: a fixed text, or a regular expression the passed argument must match.",
      "anyOf": [
        {
          "description": "A fixed argument, passed in the order given.",
          "type": "string"
        },
        {
          "description": "An argument the page passes, checked against a regular expression.",
          "type": "object",
          "required": ["validator"],
          "properties": {
            "validator": {
              "description": "The regular expression that the argument must match.",
              "type": "string"
            }
          },
          "additionalProperties": false
        }
      ]
    }
  }
})json";

}  // namespace ornifen::acl
