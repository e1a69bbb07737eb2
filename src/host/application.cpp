/*
 * Builds and runs the application. The builder moves the context, plugins, setup hook and invoke
 * handler into an Impl, then makes the backend, the router and each plugin's initialization. run
 * hands the backend a ready callback and a quit callback, then emits Exit and ends the process
 * with the recorded code.
 */
#include "host/application.h"

#include <asio/thread_pool.hpp>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/console.h"
#include "host/backend.h"
#include "host/command_router.h"
#include "host/page_scripts.h"
#include "host/window_plugin.h"

namespace ornifen::host {

class Application::Impl {
 public:
  explicit Impl(AppContext app_context) : context(std::move(app_context)) {}

  AppContext context;
  std::unique_ptr<Backend> backend;
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupHook setup;
  InvokeHandler handler;
  bridge::ManagedState state;
  std::unique_ptr<CommandRouter> router;

  std::once_flag runtime_made;
  std::unique_ptr<asio::thread_pool> runtime;

  std::vector<std::unique_ptr<Window>> windows;
  std::size_t open_windows = 0;
  EventCallback on_event;
  Application* app = nullptr;
  int exit_code = 0;

  // The command bridge and drag-region scripts come first, then each plugin's non-empty script in
  // plugin order, which puts the window plugin's script first among them.
  std::vector<std::string_view> page_scripts() const {
    std::vector<std::string_view> scripts{command_bridge_script(), drag_region_script()};
    for (const auto& plugin : plugins) {
      if (!plugin->page_script().empty()) scripts.push_back(plugin->page_script());
    }
    return scripts;
  }

  void emit(RunEvent event) {
    for (const auto& plugin : plugins) plugin->on_event(event);
    if (on_event) on_event(*app, event);
  }

  // The last window closed, or the system asked the program to quit: nothing prevents it.
  void request_exit(int code) {
    exit_code = code;
    emit(RunEvent::kExitRequested);
    backend->quit();
  }

  // A close reported while the count is already zero still requests exit with code 0.
  void on_window_closed() {
    if (open_windows > 0) --open_windows;
    if (open_windows == 0) request_exit(0);
  }

  [[noreturn]] static void fail_setup(const std::string& text) {
    console::error_line("Failed to setup app: " + text);
    std::fflush(nullptr);
    std::_Exit(101);
  }

  // Windows are created in the order of the configured settings, and the asset store is set up
  // only after them. The setup hook runs at most once because exchange empties it. Ready goes out
  // only after all of this.
  void first_ready() {
    for (const config::WindowSettings& settings : context.config.window_settings) {
      auto window = backend->create_window({&settings, &context.window_icon, page_scripts(),
                                            router.get(), [this] { on_window_closed(); }});
      if (!window) fail_setup(window.error().text);
      windows.push_back(std::move(*window));
      ++open_windows;
    }
    context.assets.setup_store();
    if (SetupHook hook = std::exchange(setup, nullptr)) {
      if (auto done = hook(*app); !done) fail_setup(done.error().text);
    }
    emit(RunEvent::kReady);
  }
};

Application::Application(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->app = this; }

Application::~Application() = default;

const bridge::ManagedState& Application::managed_state() const { return impl_->state; }
bridge::ManagedState& Application::mutable_state() { return impl_->state; }
const AppContext& Application::context() const { return impl_->context; }

// The thread pool is made on the first call, once even under concurrent callers, with asio's
// default thread count.
asio::any_io_executor Application::command_executor() {
  std::call_once(impl_->runtime_made,
                 [this] { impl_->runtime = std::make_unique<asio::thread_pool>(); });
  return impl_->runtime->get_executor();
}

// The call blocks in the backend's loop. After the loop returns, Exit is emitted and the process
// ends with exit_code, so run never returns and no destructors run.
void Application::run(EventCallback on_event) {
  impl_->on_event = std::move(on_event);
  impl_->backend->run([impl = impl_.get()] { impl->first_ready(); },
                      [impl = impl_.get()] { impl->request_exit(0); });
  impl_->emit(RunEvent::kExit);
  // The run times, the tasks in flight and the managed state end with the process.
  std::fflush(nullptr);
  std::_Exit(impl_->exit_code);
}

Builder::Builder() = default;
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Result<std::unique_ptr<Application>> Builder::build(AppContext context) && {
  auto impl = std::make_unique<Application::Impl>(std::move(context));
  auto backend = make_backend(impl->context);
  if (!backend) return Error{std::move(backend.error().text)};
  impl->backend = std::move(*backend);
  impl->plugins.push_back(make_window_plugin());
  for (auto& plugin : plugins_) impl->plugins.push_back(std::move(plugin));
  impl->setup = std::move(setup_);
  impl->handler = std::move(handler_);

  // The reference to Impl is taken before impl moves into the Application, because the router
  // needs both the Application and the plugin pointers.
  Application::Impl& state = *impl;
  auto app = std::make_unique<Application>(std::move(impl));
  std::vector<Plugin*> plugins;
  for (const auto& plugin : state.plugins) plugins.push_back(plugin.get());
  state.router = std::make_unique<CommandRouter>(acl::AccessCheck(state.context.permissions),
                                                 std::move(plugins), state.handler, *app);
  // Plugins are initialized only once the router exists. The first failure returns an error naming
  // that plugin, and the built application is dropped.
  for (const auto& plugin : state.plugins) {
    if (auto ready = plugin->initialize(*app); !ready) {
      return Error{"plugin " + std::string(plugin->name()) + " failed: " + ready.error().text};
    }
  }
  return app;
}

}  // namespace ornifen::host
