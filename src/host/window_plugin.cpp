#include "host/window_plugin.h"

namespace ornifen::host {
namespace {

class WindowPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "window"; }

  bool handle(PluginCall& call) override {
    if (call.command != "internal_toggle_maximize") return false;
    // A window that cannot be resized keeps its size, as its maximise button would.
    if (call.window != nullptr && call.window->is_resizable()) {
      if (call.window->is_maximized()) {
        call.window->unmaximize();
      } else {
        call.window->maximize();
      }
    }
    call.reply(true, nullptr);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }

}  // namespace ornifen::host
