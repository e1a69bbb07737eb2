// For the host's tests that route calls without the application's commands: a command host
// whose run time nothing runs and whose state is empty, and an answer as the page reads it.
// Used on the test's own thread.
#pragma once

#include <asio/io_context.hpp>

#include "bridge/command_request.h"

namespace ornifen::testing {

class FakeCommandHost final : public bridge::CommandHost {
 public:
  asio::any_io_executor command_executor() override { return io.get_executor(); }
  const bridge::ManagedState& managed_state() const override { return state; }
  asio::io_context io;
  bridge::ManagedState state;
};

struct Answer {
  bool ok;
  bridge::Json value;
  bool operator==(const Answer&) const = default;
};

}  // namespace ornifen::testing
