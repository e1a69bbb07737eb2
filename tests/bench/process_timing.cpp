/*
 * Starts commands with `posix_spawnp` and measures them from outside. `run_once` times one run
 * from spawn until the child is reaped, and can poll its VmHWM while it runs. `time_in_turn`
 * alternates two commands so each round yields a paired ratio. `resident_around_request` drives a
 * child that answers requests line by line over pipes and reads its VmRSS between replies. Memory
 * figures come from /proc/<pid>/status, so they are Linux figures.
 */
#include "process_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

// POSIX leaves `environ` undeclared in its headers, so it is declared here. It is the parent's
// environment that `spawn_arguments` copies.
extern char** environ;

namespace ornifen::bench {
namespace {

// Owns the environment strings that `envp` points into, while `argv` points into the command's own
// strings. Both must stay alive and unchanged until the spawn call returns.
struct Spawned {
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

Spawned spawn_arguments(const ProcessCommand& command) {
  Spawned spawned;
  // Starts from a copy of this process's whole environment.
  for (char** entry = environ; *entry != nullptr; ++entry) spawned.environment.emplace_back(*entry);
  for (const auto& added : command.environment) {
    // The name keeps its '=', so "HOME=" replaces only HOME and not HOMEDIR. An entry without '='
    // gives npos + 1 == 0, which is an empty name that matches, and so removes, every inherited
    // entry.
    const auto name = added.substr(0, added.find('=') + 1);
    std::erase_if(spawned.environment, [&](const std::string& e) { return e.starts_with(name); });
    spawned.environment.push_back(added);
  }
  // `posix_spawnp` takes `char* const[]` but does not write through it, hence the cast. The
  // trailing null ends the list.
  for (const auto& arg : command.argv) spawned.argv.push_back(const_cast<char*>(arg.c_str()));
  spawned.argv.push_back(nullptr);
  // `envp` is built only after `environment` stops changing, because a later `push_back` could
  // reallocate the strings and leave these pointers dangling.
  for (auto& entry : spawned.environment) spawned.envp.push_back(entry.data());
  spawned.envp.push_back(nullptr);
  return spawned;
}

// A figure in kB of /proc/<pid>/status ("VmRSS:", "VmHWM:") in bytes; 0 when there is none.
double status_bytes(pid_t pid, std::string_view name) {
  // Once the process is gone the file does not open, `getline` fails at once and the result is 0.
  // For example "VmHWM:     5120 kB" gives `stod(" 5120 kB")` = 5120, which is 5242880 bytes.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name)) return std::stod(line.substr(name.size())) * 1024;
  }
  return 0;
}

double resident_bytes(pid_t pid) {
  const double bytes = status_bytes(pid, "VmRSS:");
  // 0 means the status had no VmRSS line, for example because the process has already ended.
  if (bytes == 0)
    throw std::runtime_error("bench: no resident set for process " + std::to_string(pid));
  return bytes;
}

struct Run {
  double seconds = 0;
  double peak_bytes = 0;
};

Run run_once(const ProcessCommand& command) {
  Spawned arguments = spawn_arguments(command);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty `input_file` means standard input comes from the null device.
  const std::string input = command.input_file.empty() ? "/dev/null" : command.input_file;
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  // Output goes to the null device, so its cost does not depend on a terminal or a pipe reader.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // The clock starts before the spawn, so start-up of the new process is counted.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, arguments.argv[0], &actions, nullptr,
                                   arguments.argv.data(), arguments.envp.data());
  // The actions are released before the failure check, so they are freed on both paths.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("bench: cannot start " + command.argv[0]);
  int status = 0;
  double peak = 0;
  if (command.watch_peak) {
    // The high-water mark of the process's own memory, read until it ends. (The peak that
    // wait4 reports is no use here: a spawned child starts from its parent's.)
    while (waitpid(pid, &status, WNOHANG) == 0) {
      // VmHWM only grows, so the largest sample is the last one read. A rise in the final
      // millisecond before exit can be missed.
      peak = std::max(peak, status_bytes(pid, "VmHWM:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } else {
    // Without watching, this simply blocks until the child ends, and `peak` stays 0.
    waitpid(pid, &status, 0);
  }
  const auto end = std::chrono::steady_clock::now();
  // An exit by signal or with a non-zero code throws, so a failed run is never counted as a time.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("bench: " + command.argv[0] + " failed");
  }
  return {std::chrono::duration<double>(end - start).count(), peak};
}

// Reads lines from `from` until one begins with `{"id":<id>,`.
void await_reply(std::FILE* from, int id) {
  // For id 2 the prefix is `{"id":2,`.
  const std::string start = "{\"id\":" + std::to_string(id) + ",";
  std::string line;
  for (int c; (c = std::fgetc(from)) != EOF;) {
    if (c != '\n') {
      // Only the first `start.size()` characters of a line are kept, so a long reply costs no
      // memory and the test at the line end is a prefix match. `{"id":1,"value":...}` matches id
      // 1, but `{"id":1}` does not.
      if (line.size() < start.size()) line += static_cast<char>(c);
      continue;
    }
    if (line == start) return;
    line.clear();
  }
  // End of file here means the child closed its output without ever sending the awaited reply.
  throw std::runtime_error("bench: the process ended before it answered request " +
                           std::to_string(id));
}

}  // namespace

PairedTimes time_in_turn(const ProcessCommand& first, const ProcessCommand& second, int rounds,
                         double seconds) {
  // One untimed run of each command first, so cold file caches do not fall into the first pair.
  run_once(first);
  run_once(second);
  PairedTimes times;
  double first_total = 0;
  double second_total = 0;
  // The loop is capped at 50 × `rounds`. With `rounds` 10 and `seconds` 2 it runs at least 10
  // rounds, stops once both totals reach 2 s, and never goes past 500 rounds.
  for (int round = 0; round < 50 * rounds; ++round) {
    if (round >= rounds && first_total >= seconds && second_total >= seconds) break;
    const Run a = run_once(first);
    const Run b = run_once(second);
    first_total += a.seconds;
    second_total += b.seconds;
    times.first.push_back(a.seconds);
    times.second.push_back(b.seconds);
    // Each ratio compares runs of the same round, so a change in machine load hits both sides of
    // it alike.
    times.ratios.push_back(a.seconds / b.seconds);
    times.first_peak.push_back(a.peak_bytes);
    times.second_peak.push_back(b.peak_bytes);
  }
  return times;
}

ResidentSets resident_around_request(const ProcessCommand& command, const std::string& warm_up,
                                     const std::string& request) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("bench: no pipe");
  Spawned arguments = spawn_arguments(command);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads the read end of `to_child` and writes into the write end of `from_child`.
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child drops the parent's ends, so closing `to` later gives the child end of file on its
  // input.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, arguments.argv[0], &actions, nullptr,
                                   arguments.argv.data(), arguments.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends. Otherwise `from` would never reach end of file if the child
  // died, and `await_reply` would block instead of throwing.
  close(to_child[0]);
  close(from_child[1]);
  if (spawned != 0) throw std::runtime_error("bench: cannot start " + command.argv[0]);
  std::FILE* to = fdopen(to_child[1], "w");
  std::FILE* from = fdopen(from_child[0], "r");

  ResidentSets sets;
  std::fputs((warm_up + "\n").c_str(), to);
  std::fflush(to);
  await_reply(from, 1);
  // The resident set is read only after the warm-up reply, so start-up and first-use allocations
  // fall before `before`.
  sets.before = resident_bytes(pid);
  std::fputs((request + "\n").c_str(), to);
  std::fflush(to);
  await_reply(from, 2);
  // A second's pause lets memory that is allocated or freed just after the reply show up in
  // `after`.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  sets.after = resident_bytes(pid);

  // Closing `to` ends the child's input. `waitpid` then blocks until the child exits, and its
  // status is not checked.
  std::fclose(to);
  std::fclose(from);
  int status = 0;
  waitpid(pid, &status, 0);
  return sets;
}

}  // namespace ornifen::bench
