// The compiled-in application configuration: identifier, product name, version, the one
// window, the page's entry and development address, the icon files. Constants of the
// program; nothing reads a file or the environment to override them. Read by the start-up,
// the host (window settings) and the database set-up (bundle_identifier).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornifen::config {

enum class WindowTheme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };

// One window the host creates at the event loop's first ready event. Unset optional values
// leave the choice to the host or the web view (position, size limits, user agent...).
struct WindowSettings {
  std::string label;
  std::string url;  // a path inside the application's own files
  std::string title;
  double width = 800;  // inner size in logical pixels
  double height = 600;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool decorations = true;
  bool focus = true;
  bool shadow = true;
  bool drag_drop_enabled = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  std::optional<WindowTheme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  std::vector<std::string> window_effects;  // none
  std::optional<std::string> user_agent;
  std::optional<std::string> additional_browser_args;
  std::optional<std::string> proxy_url;
  std::optional<std::string> parent;
  std::optional<std::string> tabbing_identifier;
};

struct AppConfig {
  std::string product_name;
  std::string app_version;
  std::string bundle_identifier;  // names the data folder
  std::vector<WindowSettings> window_settings;
  std::string dev_url;       // development builds only; the running program never contacts it
  std::string frontend_dir;  // the page's built files, relative to the native project
  std::vector<std::string> icons;
};

// The configuration, built from constants.
const AppConfig& app_config();

}  // namespace ornifen::config
