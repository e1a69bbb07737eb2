// The 79 plug-in commands the window "main" may run, written out by hand so the tests check
// the built grant against an independent list.
#pragma once

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Builds ids of the form "plugin:<family>|<command>", for example "plugin:window|title". Names
// keep their underscores, unlike permission ids. The word counts sum to 3+4+5+22+8+1+1+11+1+23 =
// 79.
inline std::set<std::string> expected_granted_ids() {
  const std::vector<std::pair<std::string, std::string>> families = {
      {"app", "name version host_version"},
      {"event", "emit emit_to listen unlisten"},
      {"image", "from_bytes from_path new rgba size"},
      {"menu",
       "append create_default get insert is_checked is_enabled items new popup prepend remove "
       "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
       "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
      {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
      {"resources", "close"},
      {"shell", "open"},
      {"tray",
       "get_by_id new remove_by_id set_icon set_icon_as_template set_menu "
       "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"},
      {"webview", "create_webview_window"},
      {"window",
       "available_monitors current_monitor cursor_position inner_position inner_size "
       "internal_toggle_maximize is_closable is_decorated is_focused is_fullscreen "
       "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible "
       "monitor_from_point outer_position outer_size primary_monitor scale_factor theme title"},
  };
  std::set<std::string> ids;
  // A set silently drops duplicates, so a name listed twice would shrink the result below 79 and
  // fail the grant test's size check.
  for (const auto& [family, names] : families) {
    std::istringstream words(names);
    // operator>> splits on whitespace, so each concatenated literal piece must end in a space;
    // otherwise two names would fuse into one word.
    for (std::string name; words >> name;) ids.insert("plugin:" + family + "|" + name);
  }
  return ids;
}
