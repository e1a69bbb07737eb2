/*
 * Gathers the compiled-in configuration, package data, icon, embedded asset store and command
 * permissions into one host::AppContext, in the aggregate's member order.
 */
#include "lib/app_context.h"

#include "acl/command_permissions.h"
#include "assets/asset_store.h"
#include "config/app_config.h"
#include "config/package_info.h"
#include "config/window_icon.h"

namespace ornifen {

host::AppContext assemble_app_context() {
  return host::AppContext{config::app_config(), config::package_info(), config::window_icon(),
                          assets::embedded_asset_store(), acl::build_command_permissions()};
}

}  // namespace ornifen
