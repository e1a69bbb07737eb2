#include "lib/run_application.h"

#include <string>

#include "host/application.h"
#include "host/shell_plugin.h"
#include "lib/app_context.h"
#include "lib/periodic_task.h"
#include "lib/startup_failure.h"

namespace ornifen {

asio::awaitable<void> run_application(asio::any_io_executor startup_runtime) {
  host::Builder builder;
  builder.plugin(host::make_shell_plugin());
  builder.setup(SpawnPeriodicTask{startup_runtime});
  builder.invoke_handler([](commands::CommandHost&, commands::CommandRequest&) { return false; });

  auto app = std::move(builder).build(assemble_app_context());
  if (!app) stop_startup("error while running the application: " + app.error().text);

  (*app)->run([](host::Application&, host::RunEvent) {});
  co_return;
}

}  // namespace ornifen
