// A test program on the real host: the window "main" with the compiled-in access control,
// the shell plug-in, the database set-up and the application's command dispatcher, but a page
// of its own (probe-page/) and a few commands of its own, so the tests can drive the command
// bridge, the plug-ins and the page scripts end to end. Its commands: "echo" (resolves with
// its arguments), "fail" (rejects), "slow" (resolves after a while), "bytes" (tells the bytes
// it got), "large" (answers with `unit` repeated `times` times, and a byte that is not UTF-8 at
// the end if `broken`; rejects unless `ok`), "report" (prints "report <JSON>" on standard output);
// every other name goes to the dispatcher. Every answer comes from the host's own run time.
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "acl/command_permissions.h"
#include "assets/asset_store.h"
#include "common/console.h"
#include "config/app_config.h"
#include "config/package_info.h"
#include "config/window_icon.h"
#include "database/setup.h"
#include "host/application.h"
#include "host/shell_plugin.h"
#include "lib/commands/dispatch_command.h"

namespace ornifen::testing {
const assets::AssetTable& probe_asset_table();
}

namespace {

using namespace ornifen;
using bridge::Json;

bool handle(bridge::CommandHost& host, bridge::CommandRequest& request) {
  const std::string name = request.name;
  if (name != "echo" && name != "fail" && name != "slow" && name != "bytes" && name != "large" &&
      name != "report") {
    return commands::dispatch_command(host, request);
  }
  auto taken = std::make_shared<bridge::CommandRequest>(std::move(request));
  auto executor = host.command_executor();
  if (name == "slow") {
    auto timer = std::make_shared<asio::steady_timer>(executor, std::chrono::milliseconds(700));
    timer->async_wait([timer, taken](std::error_code) { taken->reply(true, "slow"); });
    return true;
  }
  asio::post(executor, [name, taken] {
    const auto* args = std::get_if<Json>(&taken->payload);
    if (name == "echo") {
      taken->reply(true, *args);
    } else if (name == "fail") {
      taken->reply(false, "the probe's failure text, with \"quotes\"");
    } else if (name == "large") {
      std::string text;
      for (int i = 0; i < (*args)["times"].get<int>(); ++i)
        text += (*args)["unit"].get<std::string>();
      if ((*args)["broken"].get<bool>()) text += '\xff';
      taken->reply((*args)["ok"].get<bool>(), std::move(text));
    } else if (name == "bytes") {
      const auto* bytes = std::get_if<bridge::BytesPayload>(&taken->payload);
      taken->reply(true, bytes ? Json(bytes->bytes) : Json("not bytes"));
    } else {
      console::progress("report " + (args ? args->dump() : std::string("null")));
      taken->reply(true, nullptr);
    }
  });
  return true;
}

}  // namespace

int main() {
  asio::thread_pool startup_runtime;
  auto set_up = []() -> asio::awaitable<std::optional<database::DatabasePool>> {
    co_return co_await database::open_database({config::app_config()});
  };
  std::optional<database::DatabasePool> pool =
      asio::co_spawn(startup_runtime, set_up(), asio::use_future).get();

  host::Builder builder;
  builder.plugin(host::make_shell_plugin());
  builder.invoke_handler(handle);
  host::AppContext context{config::app_config(), config::package_info(), config::window_icon(),
                           assets::AssetStore(testing::probe_asset_table()),
                           acl::build_command_permissions()};
  auto app = std::move(builder).build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "probe: %s\n", app.error().text.c_str());
    return 1;
  }
  (*app)->manage(std::move(*pool));
  (*app)->run({});
}
