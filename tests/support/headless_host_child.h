// Starts build/tests/headless-host (or any program) as a child process with its own data
// folder: its standard input and output are pipes held by the test, its standard error (the
// traces) goes nowhere, or into a file when one is named. Used by the tests that talk to the host
// the way the page does; its environment also serves tests that start the host in a way of
// their own.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern "C" char** environ;

namespace ornifen::testing_support {

struct ChildPipes {
  pid_t pid = -1;   // -1 when the child could not be started
  int input = -1;   // the child's standard input
  int output = -1;  // the child's standard output
};

// A child's environment, made before the fork (after it, only exec follows): XDG_DATA_HOME is
// `data_home`; every other variable is the test's own.
class DataHomeEnvironment {
 public:
  explicit DataHomeEnvironment(const std::filesystem::path& data_home)
      : entries_{"XDG_DATA_HOME=" + data_home.string()} {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string_view(*entry).rfind("XDG_DATA_HOME=", 0) != 0) entries_.emplace_back(*entry);
    }
    for (auto& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }
  // The pointers point into the entries.
  DataHomeEnvironment(const DataHomeEnvironment&) = delete;
  DataHomeEnvironment& operator=(const DataHomeEnvironment&) = delete;

  char** envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

inline ChildPipes start_with_data_home(const std::string& executable,
                                       const std::filesystem::path& data_home,
                                       const std::filesystem::path& error_file = {}) {
  DataHomeEnvironment environment(data_home);
  std::string program = executable;
  char* argv[] = {program.data(), nullptr};
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0) return {};
  if (pipe(from_child) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return {};
  }
  const int null_fd = error_file.empty()
                          ? open("/dev/null", O_WRONLY)
                          : open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ChildPipes child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    close(to_child[1]);
    close(from_child[0]);
    execve(program.c_str(), argv, environment.envp());
    _exit(127);
  }
  close(null_fd);
  close(to_child[0]);
  close(from_child[1]);
  if (child.pid < 0) {
    close(to_child[1]);
    close(from_child[0]);
    return {};
  }
  child.input = to_child[1];
  child.output = from_child[0];
  return child;
}

}  // namespace ornifen::testing_support
