#include "lib/run_application.h"

#include <string>

#include "database/setup.h"
#include "host/application.h"
#include "host/shell_plugin.h"
#include "lib/app_context.h"
#include "lib/commands/dispatch_command.h"
#include "lib/periodic_task.h"

namespace ornifen {

asio::awaitable<void> run_application(asio::any_io_executor startup_runtime) {
  host::Builder builder;
  builder.plugin(host::make_shell_plugin());
  builder.setup(SpawnPeriodicTask{std::move(startup_runtime)});
  builder.invoke_handler(commands::CommandHandler{});

  auto built = std::move(builder).build(assemble_app_context());
  if (!built) {
    database::exit_with_startup_failure("error while running the application: " +
                                        built.error().text);
  }
  host::Application& app = **built;

  // The main thread waits here; no window exists until the database is ready.
  database::DatabasePool pool = co_await database::open_database({app.context().config});
  app.manage(pool);

  // The process ends right after the loop without closing the pool: the write-ahead log is
  // first copied into db.sqlite, so that the file alone holds every stored change.
  app.run([pool](host::Application&, host::RunEvent event) {
    if (event == host::RunEvent::kExit) pool.checkpoint_before_exit();
  });
}

}  // namespace ornifen
