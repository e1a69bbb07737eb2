/*
 * Sends each page call to a single taker and answers it exactly once. route first wraps the reply
 * with answer_once, so a taker's answer and the router's own rejection cannot both reach the page.
 * Plug-in names pass the access check and go to the plug-in whose name is the family. Other names
 * go to the application's handler, and only for the application's origin.
 */
#include "host/command_router.h"

#include <atomic>
#include <utility>

namespace ornifen::host {

bridge::ReplyHandle answer_once(bridge::ReplyHandle reply) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [answered, reply = std::move(reply)](bool ok, bridge::ReplyValue value) {
    // exchange lets only the first answer through, whichever thread sends it; the shared flag
    // lives as long as any copy of the handle.
    if (answered->exchange(true)) return;
    reply(ok, std::move(value));
  };
}

std::string not_for_remote_pages_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " is only available to the application's own pages";
  return text;
}

std::string not_implemented_text(std::string_view command_id) {
  std::string text = "Command ";
  text += command_id;
  text += " is not implemented by this program";
  return text;
}

CommandRouter::CommandRouter(acl::AccessCheck access, std::vector<Plugin*> plugins,
                             InvokeHandler handler, bridge::CommandHost& host)
    : access_(std::move(access)),
      plugins_(std::move(plugins)),
      handler_(std::move(handler)),
      host_(host) {}

void CommandRouter::route(bridge::CommandRequest request, const Caller& caller) {
  request.reply = answer_once(std::move(request.reply));
  // A copy kept for the rejections below, because the request or its payload may be moved out to a
  // taker.
  const bridge::ReplyHandle reply = request.reply;

  const auto plugin_name = acl::parse_plugin_command(request.name);
  if (!plugin_name) {
    // The application's commands reach its data: only its own pages may call them.
    if (!caller.origin.application_origin) {
      reply(false, not_for_remote_pages_text(request.name));
      return;
    }
    if (!handler_ || !handler_(host_, request))
      reply(false, bridge::command_not_found_text(request.name));
    return;
  }

  const acl::CommandCall call{request.name, caller.window_label, caller.webview_label,
                              caller.origin};
  if (auto granted = access_.check(call); !granted) {
    reply(false, granted.error().text);
    return;
  }

  for (Plugin* plugin : plugins_) {
    // Only the first plug-in of the family is asked. If it declines, the loop breaks and the call
    // is rejected as not implemented; a later plug-in of the same name is never tried.
    if (plugin->name() != plugin_name->family) continue;
    PluginCall plugin_call{std::string(plugin_name->command), std::move(request.payload), reply,
                           caller.window};
    if (plugin->handle(plugin_call)) return;
    break;
  }
  reply(false, not_implemented_text(request.name));
}

}  // namespace ornifen::host
