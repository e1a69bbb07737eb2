// TEMPORARY stand-in until the configuration module lands.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ornifen::config {

struct WindowSettings {
  std::string label = "main";
  std::string url = "index.html";
  std::string title = "ornifen";
  double width = 800;
  double height = 600;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool decorations = true;
  bool focus = true;
};

struct AppConfig {
  std::string product_name = "ornifen";
  std::string app_version = "0.0.1";
  std::string bundle_identifier = "com.ornifen.dev";
  std::vector<WindowSettings> window_settings{WindowSettings{}};
};

struct PackageInfo {
  std::string name = "ornifen";
  std::string version = "0.0.1";
};

inline AppConfig app_config() { return {}; }
inline PackageInfo package_info() { return {}; }

}  // namespace ornifen::config
