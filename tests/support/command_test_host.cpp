/*
 * Implements the test command host by turning the callback-based dispatcher into futures. start
 * builds a request whose reply callback fills a shared promise, hands the request to
 * dispatch_command, and returns the promise's future. call and wait block on that future. Command
 * work runs on the executor of test_runtime().
 */
#include "command_test_host.h"

#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>
#include <chrono>
#include <memory>

namespace ornifen::testing {

asio::any_io_executor TestCommandHost::command_executor() { return test_runtime().get_executor(); }

std::future<CallReply> TestCommandHost::start(const std::string& name,
                                              bridge::InvokePayload payload) {
  auto promise = std::make_shared<std::promise<CallReply>>();
  auto future = promise->get_future();
  // Counts replies: a second reply fails the test here, before set_value throws on a promise that
  // is already satisfied.
  auto answered = std::make_shared<int>(0);
  bridge::CommandRequest request{name, std::move(payload),
                                 [promise, answered](bool ok, bridge::ReplyValue value) {
                                   EXPECT_EQ(++*answered, 1) << "answered twice";
                                   promise->set_value({ok, value.to_json()});
                                 }};
  // False means the name matched no command, so the reply is sent here with the host's not-found
  // text, and each request still gets exactly one reply.
  if (!commands::dispatch_command(*this, request)) {
    request.reply(false, bridge::command_not_found_text(request.name));
  }
  return future;
}

CallReply TestCommandHost::call(const std::string& name, bridge::InvokePayload payload) {
  return wait(start(name, std::move(payload)));
}

CallReply TestCommandHost::call(const std::string& name, const char* json_args) {
  return call(name, bridge::InvokePayload(bridge::Json::parse(json_args)));
}

CallReply TestCommandHost::wait(std::future<CallReply> future) {
  // The 60-second limit turns a command that never replies into a failed call with the value "no
  // reply", instead of a hung test.
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "no reply";
    return {false, bridge::Json("no reply")};
  }
  return future.get();
}

}  // namespace ornifen::testing
