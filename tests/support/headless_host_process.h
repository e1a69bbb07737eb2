// Runs build/tests/headless-host as a child process with its own data folder and talks to it
// the way the page does: one JSON request per line on its standard input, replies read from
// its standard output (where progress lines stand between them).
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "headless_host_child.h"

namespace ornifen::testing_support {

class HeadlessHostProcess {
 public:
  HeadlessHostProcess(const std::string& executable, const std::filesystem::path& data_home,
                      const std::filesystem::path& error_file = {}) {
    const ChildPipes child = start_with_data_home(executable, data_home, error_file);
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output;
  }

  HeadlessHostProcess(const HeadlessHostProcess&) = delete;
  HeadlessHostProcess& operator=(const HeadlessHostProcess&) = delete;

  ~HeadlessHostProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
  }

  bool started() const { return pid_ > 0; }

  // Sends one call and waits for its reply ({"id":n,"ok":v} or {"id":n,"err":v}).
  std::optional<nlohmann::json> call(const std::string& command, const nlohmann::json& args) {
    const int id = ++last_id_;
    const std::string line =
        nlohmann::json{{"id", id}, {"cmd", command}, {"args", args}}.dump() + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
    while (auto reply_line = read_line()) {
      auto reply = nlohmann::json::parse(*reply_line, nullptr, false);
      if (reply.is_object() && reply.contains("id") && reply["id"] == id) return reply;
      progress_ += *reply_line + "\n";
    }
    return {};
  }

  // Sends one call of `command` for each of `args` at once, so that they are in flight
  // together, and waits for all their replies; in the order of `args`, empty where none came.
  std::vector<std::optional<nlohmann::json>> call_all(const std::string& command,
                                                      const std::vector<nlohmann::json>& args) {
    std::string lines;
    const int first = last_id_ + 1;
    for (const auto& arg : args) {
      lines += nlohmann::json{{"id", ++last_id_}, {"cmd", command}, {"args", arg}}.dump() + "\n";
    }
    std::vector<std::optional<nlohmann::json>> replies(args.size());
    if (write(input_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
      return replies;
    }
    for (std::size_t answered = 0; answered < args.size();) {
      auto reply_line = read_line();
      if (!reply_line) break;
      auto reply = nlohmann::json::parse(*reply_line, nullptr, false);
      if (reply.is_object() && reply.contains("id") && reply["id"].is_number_integer()) {
        const int id = reply["id"].get<int>();
        if (id >= first && id <= last_id_) {
          replies[static_cast<std::size_t>(id - first)] = std::move(reply);
          ++answered;
          continue;
        }
      }
      progress_ += *reply_line + "\n";
    }
    return replies;
  }

  // Every line of standard output that was no reply, so far.
  const std::string& progress() const { return progress_; }

  // Closes standard input and waits for the host to end; its exit status.
  int finish() {
    close(input_);
    input_ = -1;
    while (read_line()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::optional<std::string> read_line() {
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, 30000) <= 0) return {};  // a host that hangs fails the test
      char chunk[4096];
      const ssize_t got = read(output_, chunk, sizeof chunk);
      if (got <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  pid_t pid_ = -1;
  bool exited_ = false;
  int input_ = -1;
  int output_ = -1;
  int last_id_ = 0;
  std::string buffer_;
  std::string progress_;
};

}  // namespace ornifen::testing_support
