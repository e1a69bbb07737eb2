// The command dispatcher that a host installs as its command handler: it matches a
// request's name exactly against the command table and starts that command as a detached
// task on the host's run time. The task reads the argument, awaits the work on the
// DatabasePool from the host's managed state and answers through the request's reply
// handle exactly once. Used by the window host and the headless host:
//
//   bridge::CommandRequest request{name, std::move(payload), std::move(reply)};
//   if (!dispatch_command(host, request))
//     request.reply(false, bridge::command_not_found_text(request.name));
#pragma once

#include <string>
#include <string_view>

#include "bridge/command_request.h"

namespace ornifen::commands {

// True when `request.name` is a command and its task has been started; the request has
// then been moved into the task. False otherwise, with the request untouched and
// unanswered: the host answers it with bridge::command_not_found_text. Never waits.
bool dispatch_command(bridge::CommandHost& host, bridge::CommandRequest& request);

// The stateless handler object a host keeps; every call dispatches.
struct CommandHandler {
  bool operator()(bridge::CommandHost& host, bridge::CommandRequest& request) const {
    return dispatch_command(host, request);
  }
};

}  // namespace ornifen::commands
