/*
 * Builds the application's configuration from constants and hands out one shared instance: the
 * first call to app_config runs build_app_config, and every later call returns the same stored
 * object.
 */
#include "config/app_config.h"

namespace ornifen::config {
namespace {

constexpr std::string_view kProductName = "ornifen";

AppConfig build_app_config() {
  WindowSettings main_window;
  main_window.label = "main";
  main_window.url = "index.html";
  main_window.title = std::string(kProductName);
  main_window.width = 800;
  main_window.height = 600;

  AppConfig config;
  config.product_name = std::string(kProductName);
  config.app_version = "0.0.1";
  config.bundle_identifier = "com.ornifen.dev";
  config.window_settings = {main_window};
  config.dev_url = "http://localhost:1420/";
  config.frontend_dir = "../dist";
  config.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                  "icons/icon.ico"};
  return config;
}

}  // namespace

const AppConfig& app_config() {
  // A function-local static is built on the first call only, and the language makes that first
  // build run once even when threads call together.
  static const AppConfig config = build_app_config();
  return config;
}

}  // namespace ornifen::config
