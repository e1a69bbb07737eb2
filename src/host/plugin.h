// What a plug-in of the web-view host is: a family of commands that pages call as
// "plugin:<family>|<command>", with an optional script the host places in every page and a
// hook run when the application is built. The start-up registers plug-ins with the
// application builder; the host routes granted calls to them. No GTK or WebKit types here.
//
// Threads: everything here runs on the main thread (the one that builds the application and
// runs the event loop), except where a line says otherwise. Only `PluginCall::reply` may be
// used from another thread, since a plug-in may hand its answer to a worker.
#pragma once

#include <string>
#include <string_view>

#include "bridge/command_request.h"
#include "common/result.h"

namespace ornifen::host {

class Application;

// The window a call came from, as far as a plug-in may act on it. Main thread only: the
// window belongs to the toolkit's event loop.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximized() const = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
};

// Events of the event loop, passed to every plug-in and to the event callback.
enum class RunEvent { kReady, kExitRequested, kExit };

// One granted call of a plug-in command. The plug-in answers through `reply` exactly once,
// from any thread.
struct PluginCall {
  std::string command;  // the part after "plugin:<family>|"
  bridge::InvokePayload payload;
  bridge::ReplyHandle reply;
  Window* window = nullptr;  // the calling window; null when it has gone
};

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The family name, e.g. "shell". Any thread; never changes.
  virtual std::string_view name() const = 0;

  // Main thread, once, while the application is built; an error fails the build.
  virtual Result<void> initialize(Application&) { return {}; }

  // JavaScript placed in every page after the command bridge and before the page's scripts.
  // Main thread, when a window is made; never changes.
  virtual std::string_view page_script() const { return {}; }

  // Handles a granted call on the main thread. Returns false when the family has no such
  // command; the host then answers the call itself.
  virtual bool handle(PluginCall& call) = 0;

  // Main thread, from the event loop, for every event in the order they happen.
  virtual void on_event(RunEvent) {}
};

}  // namespace ornifen::host
