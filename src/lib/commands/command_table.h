// The table of the application's commands: each row names a command, the kind of argument
// it reads from the page and the reply form of its result, and points at its work. To add
// a command, add one row to the table in command_table.cpp:
//   command_row<&models::session_delete, Int64IdArgument, ReplyForm::Count>("session_delete")
// where the work is a coroutine taking the pool (and the argument's value, if any) and
// yielding a Result of the form's value type. Used by dispatch_command.
#pragma once

#include <asio/awaitable.hpp>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bridge/command_request.h"
#include "database/pool.h"
#include "lib/commands/argument_readers.h"
#include "lib/commands/reply_forms.h"

namespace ornifen::commands {

// Reads the argument, awaits the work and forms the reply. `name` and `payload` belong
// to the request, which outlives the call; the payload is emptied once the argument is read.
using CommandRun = asio::awaitable<CommandReply> (*)(database::DatabasePool pool,
                                                     std::string_view name,
                                                     bridge::InvokePayload& payload);

struct CommandEntry {
  std::string_view name;
  CommandRun run;
};

template <auto Work, class Argument, ReplyForm Form>
asio::awaitable<CommandReply> run_command(database::DatabasePool pool, std::string_view name,
                                          bridge::InvokePayload& payload) {
  if constexpr (std::is_same_v<Argument, NoArgument>) {
    co_return make_reply<Form>(co_await Work(std::move(pool)));
  } else {
    auto argument = Argument::read(name, payload);
    // The argument holds its own copy now; a long note's text is not kept twice while the
    // work runs.
    payload = bridge::Json();
    if (!argument) co_return rejection(std::move(argument).error().text);
    co_return make_reply<Form>(co_await Work(std::move(pool), std::move(argument).value()));
  }
}

template <auto Work, class Argument, ReplyForm Form>
constexpr CommandEntry command_row(std::string_view name) {
  return {name, &run_command<Work, Argument, Form>};
}

// Every command, in no particular order; names are matched exactly.
std::span<const CommandEntry> command_table();

// The row whose name equals `name` byte for byte, or nullptr.
const CommandEntry* find_command(std::string_view name);

}  // namespace ornifen::commands
