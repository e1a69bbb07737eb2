// A command host for tests: the test run time for the command tasks, managed state holding
// the pool, and calls that wait for the one reply of each request.
#pragma once

#include <future>
#include <string>

#include "lib/commands/dispatch_command.h"
#include "lib/commands/reply_forms.h"
#include "test_database.h"

namespace ornifen::testing {

// A reply as the page reads it: the value parsed.
struct CallReply {
  bool ok = false;
  bridge::Json value;
};

class TestCommandHost : public bridge::CommandHost {
 public:
  TestCommandHost() = default;
  template <class State>
  explicit TestCommandHost(State state) {
    state_.manage(std::move(state));
  }

  asio::any_io_executor command_executor() override;
  const bridge::ManagedState& managed_state() const override { return state_; }

  // Dispatches and returns the future reply; a name that is no command is answered the
  // way a host answers it.
  std::future<CallReply> start(const std::string& name, bridge::InvokePayload payload);

  CallReply call(const std::string& name, bridge::InvokePayload payload);
  CallReply call(const std::string& name, const char* json_args);

  static CallReply wait(std::future<CallReply> future);

 private:
  bridge::ManagedState state_;
};

}  // namespace ornifen::testing
