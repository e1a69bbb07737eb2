// Where a page's command call goes: a plug-in command ("plugin:<family>|<name>") through the
// access check to its plug-in, any other name to the application's command handler (for the
// application's own pages only; a page from elsewhere is refused). Calls
// that nobody takes are answered here, so every call is answered exactly once. Used on the
// main thread by the web view's command bridge; no GTK or WebKit types.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acl/access_check.h"
#include "bridge/command_request.h"
#include "host/application.h"
#include "host/plugin.h"

namespace ornifen::host {

// The calling page, as the web view knows it.
struct Caller {
  std::string window_label;
  std::string webview_label;
  acl::CallOrigin origin;
  Window* window = nullptr;
};

// Wraps `reply` so that only its first answer reaches the page; later ones are dropped.
bridge::ReplyHandle answer_once(bridge::ReplyHandle reply);

// The rejection texts of calls that no command takes.
std::string not_implemented_text(std::string_view command_id);
std::string not_for_remote_pages_text(std::string_view name);

class CommandRouter {
 public:
  CommandRouter(acl::AccessCheck access, std::vector<Plugin*> plugins, InvokeHandler handler,
                bridge::CommandHost& host);

  // Routes one call; `request.reply` answers it. Never blocks: the application's commands
  // only start their task, the plug-ins answer at once or from their own work.
  void route(bridge::CommandRequest request, const Caller& caller);

 private:
  acl::AccessCheck access_;
  std::vector<Plugin*> plugins_;
  InvokeHandler handler_;
  bridge::CommandHost& host_;
};

}  // namespace ornifen::host
