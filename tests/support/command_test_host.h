// A command host for tests: the test run time for the command tasks, managed state holding
// the pool, and calls that wait for the one reply of each request.
#pragma once

#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>
#include <chrono>
#include <future>
#include <memory>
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

  asio::any_io_executor command_executor() override { return test_runtime().get_executor(); }
  const bridge::ManagedState& managed_state() const override { return state_; }

  // Dispatches and returns the future reply; a name that is no command is answered the
  // way a host answers it.
  std::future<CallReply> start(const std::string& name, bridge::InvokePayload payload) {
    auto promise = std::make_shared<std::promise<CallReply>>();
    auto future = promise->get_future();
    auto answered = std::make_shared<int>(0);
    bridge::CommandRequest request{name, std::move(payload),
                                   [promise, answered](bool ok, bridge::ReplyValue value) {
                                     EXPECT_EQ(++*answered, 1) << "answered twice";
                                     promise->set_value({ok, value.to_json()});
                                   }};
    if (!commands::dispatch_command(*this, request)) {
      request.reply(false, bridge::command_not_found_text(request.name));
    }
    return future;
  }

  CallReply call(const std::string& name, bridge::InvokePayload payload) {
    return wait(start(name, std::move(payload)));
  }
  CallReply call(const std::string& name, const char* json_args) {
    return call(name, bridge::InvokePayload(bridge::Json::parse(json_args)));
  }

  static CallReply wait(std::future<CallReply> future) {
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "no reply";
      return {false, bridge::Json("no reply")};
    }
    return future.get();
  }

 private:
  bridge::ManagedState state_;
};

}  // namespace ornifen::testing
