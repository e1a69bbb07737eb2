// The compiled-in context the start-up hands the host when it builds the application: the
// configuration, package information and window icon, the embedded page files, and the
// access-control data. Assembled from constants on every start.
#pragma once

#include "acl/command_permissions.h"
#include "assets/asset_store.h"
#include "config/app_config.h"
#include "config/package_info.h"
#include "config/window_icon.h"

namespace ornifen::host {

struct AppContext {
  config::AppConfig config;
  config::PackageInfo package_info;
  config::WindowIcon window_icon;
  assets::AssetStore assets;
  acl::CommandPermissions permissions;
};

}  // namespace ornifen::host
