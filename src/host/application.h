// The web-view host's application: the builder the start-up fills in (plug-ins, set-up
// hook, command handler), the built application with its managed state and the host's own
// command run time, and the event loop. The start-up (src/lib) is the only user. What both
// engines do alike lives in application.cpp; the engine's own code sits behind backend.h.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "bridge/command_request.h"
#include "bridge/managed_state.h"
#include "common/result.h"
#include "host/app_context.h"
#include "host/plugin.h"

namespace ornifen::host {

// Called once at the event loop's first ready event, after the windows exist.
using SetupHook = std::function<Result<void>(Application&)>;

// The host's slot for whatever answers the application's own commands (the start-up puts the
// command dispatcher's handler here). Takes a page's call on the main thread, moving the
// request out when it takes it. Returns false, with the request untouched, when it does not
// know the name; the host then rejects the call with "Command <name> not found".
using InvokeHandler = std::function<bool(bridge::CommandHost&, bridge::CommandRequest&)>;

using EventCallback = std::function<void(Application&, RunEvent)>;

class Application final : public bridge::CommandHost {
 public:
  class Impl;
  explicit Application(std::unique_ptr<Impl> impl);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Registers `value` as managed state under its type; false when one is already there.
  template <class T>
  bool manage(T value) {
    return mutable_state().manage(std::move(value));
  }
  const bridge::ManagedState& managed_state() const override;

  // The host's own multi-threaded run time, made when first asked for (by the first command).
  asio::any_io_executor command_executor() override;

  const AppContext& context() const;

  // Runs the event loop on the calling thread, the thread that built the application. At the
  // first ready event it creates the windows, runs the asset store's set-up step, calls the
  // set-up hook and then passes the event on. When the last window closes the process ends
  // with exit status 0. Never returns.
  [[noreturn]] void run(EventCallback on_event);

 private:
  bridge::ManagedState& mutable_state();
  std::unique_ptr<Impl> impl_;
};

class Builder {
 public:
  Builder();  // the host's defaults: no plug-in, a hook that does nothing, no command handler
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHandler handler);

  // Prepares the host (its toolkit on this thread) and initialises the plug-ins; creates no
  // window.
  // The error text describes what failed.
  Result<std::unique_ptr<Application>> build(AppContext context) &&;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
  InvokeHandler handler_;
};

}  // namespace ornifen::host
