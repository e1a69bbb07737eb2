/*
 * Starts a matched command as a detached coroutine on the host's command executor. The coroutine
 * takes the request by value, looks up the DatabasePool in managed state, runs the row's function
 * and sends one reply. A missing pool or an exception from the work becomes a rejection, not an
 * unanswered call.
 */
#include "lib/commands/dispatch_command.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <exception>
#include <utility>

#include "common/console.h"
#include "database/pool.h"
#include "lib/commands/command_table.h"

namespace ornifen::commands {
namespace {

std::string state_missing_text(std::string_view command) {
  return "state not managed for field `state` on command `" + std::string(command) +
         "`; register the DatabasePool as managed state before any command runs";
}

// Owns the request from its start to its one reply.
asio::awaitable<void> command_task(const CommandEntry& entry, const bridge::ManagedState& state,
                                   bridge::CommandRequest request) {
  CommandReply reply;
  try {
    if (const auto* pool = state.find<database::DatabasePool>()) {
      reply = co_await entry.run(*pool, request.name, request.payload);
    } else {
      reply = rejection(state_missing_text(request.name));
    }
  } catch (const std::exception& failure) {
    // A task never ends without answering its call.
    console::error_line(std::string("command ") + request.name + " failed: " + failure.what());
    reply = rejection(std::string("command failed: ") + failure.what());
  }
  // Reached on every path, including after a caught exception, so the reply handle is called once.
  request.reply(reply.ok, std::move(reply.value));
}

}  // namespace

bool dispatch_command(bridge::CommandHost& host, bridge::CommandRequest& request) {
  const CommandEntry* entry = find_command(request.name);
  if (entry == nullptr) return false;
  asio::co_spawn(host.command_executor(),
                 command_task(*entry, host.managed_state(), std::move(request)), asio::detached);
  return true;
}

}  // namespace ornifen::commands
