#include "command_lines.h"

#include <cstdint>
#include <string>
#include <utility>

#include "bridge/call_json.h"
#include "common/console.h"
#include "common/json_text.h"
#include "lib/commands/dispatch_command.h"

namespace ornifen::headless {

using bridge::Json;

// Each request line is parsed, counted as in flight and handed with a reply callback to the shared
// command dispatcher. The callback writes the answer as one standard-output line and lowers the
// count, so `wait_until_answered` returns once every served line has its reply. Commands run on a
// thread pool that is created the first time an executor is asked for and shared by every later
// request; `mutex_` guards both that pool pointer and the in-flight count.
CommandLineServer::CommandLineServer(database::DatabasePool pool) {
  state_.manage(std::move(pool));
}

// The lock makes concurrent first callers share one pool instead of each creating its own.
asio::any_io_executor CommandLineServer::command_executor() {
  std::lock_guard lock(mutex_);
  if (runtime_ == nullptr) runtime_ = new asio::thread_pool();
  return runtime_->get_executor();
}

// The id is dumped compactly with invalid UTF-8 replaced, and the list fields come before "ok" or
// "err", so each line reads {"id":…,"list":…,"records":…,"ok":…}.
void CommandLineServer::write_reply(const Json& id, bool ok, const bridge::ReplyValue& value,
                                    const std::optional<host::ListTag>& list) {
  constexpr int compact = -1;
  std::string line = "{\"id\":";
  line += id.dump(compact, ' ', false, Json::error_handler_t::replace);
  if (list) {
    line += ",\"list\":" + std::to_string(list->list);
    line += ",\"records\":" + std::to_string(list->records);
    if (list->list_of) line += ",\"listOf\":" + std::to_string(*list->list_of);
  }
  line += ok ? ",\"ok\":" : ",\"err\":";
  const std::string& bytes = value.bytes();
  // Only a valid UTF-8 text longer than kReplyPart goes the part-by-part way. A 200 KiB text is
  // escaped from offsets 0, 64 Ki, 128 Ki and 192 Ki: four writes, then the closing quote and
  // brace.
  if (!value.is_text() || bytes.size() <= kReplyPart || !is_utf8(bytes)) {
    // The reply is written into the line once, escaped once when it is a text.
    line.reserve(line.size() + bytes.size() + bytes.size() / 8 + 8);
    value.append_json(line);
    line += '}';
    console::progress_in_place(line);
    return;
  }
  // A long text (a list of many notes) is escaped part by part into one small buffer: a
  // buffer of the whole line would cost more in fresh memory than the escaping itself.
  console::ProgressLine out;
  line += '"';
  for (std::size_t at = 0; at < bytes.size(); at += kReplyPart) {
    append_json_escaped(line, std::string_view(bytes).substr(at, kReplyPart));
    out.write(line);
    line.clear();
  }
  out.write("\"}");
}

void CommandLineServer::serve(std::string_view line) {
  // A line of only spaces, tabs and carriage returns gets no reply and is never counted as in
  // flight.
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
  // A line nested too deep is refused unread, so even its id is unknown.
  Json request = bridge::parse_call_json(line).value_or(Json());
  if (!request.is_object() || !request.contains("id") || !request.contains("cmd") ||
      !request["cmd"].is_string()) {
    // The id is echoed whenever the request is an object holding one, even when "cmd" is missing
    // or not a string.
    write_reply(request.is_object() && request.contains("id") ? request["id"] : Json(nullptr),
                false, "invalid request line: expected {\"id\":n,\"cmd\":name,\"args\":value}");
    return;
  }
  Json id = request["id"];
  {
    std::lock_guard lock(mutex_);
    // The count rises before dispatch and falls only after the reply line is written, so
    // `wait_until_answered` cannot see zero while this request is pending.
    ++in_flight_;
  }
  std::optional<std::uint64_t> list_held;
  // A "listHeld" that is not a number is ignored, and the reply is then written as a plain value.
  if (const auto held = request.find("listHeld"); held != request.end() && held->is_number()) {
    list_held = host::list_number(held->get<double>());
  }
  auto reply = [this, id, list_held](bool ok, bridge::ReplyValue value) {
    const host::ListReply answer = host::as_asked(lists_, list_held, ok, std::move(value));
    write_reply(id, ok, answer.value, answer.tag);
    std::lock_guard lock(mutex_);
    if (--in_flight_ == 0) all_answered_.notify_all();
  };
  Json args = request.contains("args") ? std::move(request["args"]) : Json(nullptr);
  bridge::CommandRequest command{request["cmd"].get<std::string>(), std::move(args),
                                 std::move(reply)};
  // An unknown command is answered through the same callback, so its line is written and the
  // in-flight count still falls.
  if (!commands::dispatch_command(*this, command)) {
    command.reply(false, bridge::command_not_found_text(command.name));
  }
}

void CommandLineServer::wait_until_answered() {
  std::unique_lock lock(mutex_);
  all_answered_.wait(lock, [this] { return in_flight_ == 0; });
}

}  // namespace ornifen::headless
