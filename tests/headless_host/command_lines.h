// The headless host's command bridge: each request line {"id":n,"cmd":name,"args":value}
// goes to the same dispatcher as the window program's, and each reply is written to
// standard output as one line, {"id":n,"ok":value} or {"id":n,"err":value}, as soon as
// that request is answered. A request with "listHeld": n asks for the reply as a list, as
// the window's page does (host/list_hand_over.h): its reply line then also carries "list",
// "records" and, for a list's parts, "listOf". Requests run concurrently on the host's own run
// time, which is created when the first command arrives.
#pragma once

#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>

#include "bridge/command_request.h"
#include "bridge/managed_state.h"
#include "database/pool.h"
#include "host/list_hand_over.h"

namespace ornifen::headless {

class CommandLineServer : public bridge::CommandHost {
 public:
  explicit CommandLineServer(database::DatabasePool pool);

  // Starts the request of one line and returns at once; blank lines are skipped.
  void serve(std::string_view line);
  // Blocks until every request served so far has been answered.
  void wait_until_answered();

  asio::any_io_executor command_executor() override;
  const bridge::ManagedState& managed_state() const override { return state_; }

 private:
  void write_reply(const bridge::Json& id, bool ok, const bridge::ReplyValue& value,
                   const std::optional<host::ListTag>& list = std::nullopt);
  // The size of the pieces in which a long text reply is escaped and written.
  static constexpr std::size_t kReplyPart = 64 * 1024;

  bridge::ManagedState state_;
  host::ListHandOvers lists_;
  std::mutex mutex_;
  std::condition_variable all_answered_;
  std::size_t in_flight_ = 0;
  // Like the window program's, this run time is never shut down: it lives until exit.
  asio::thread_pool* runtime_ = nullptr;
};

}  // namespace ornifen::headless
