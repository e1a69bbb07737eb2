// What a piece of code writes to standard output and standard error together, as a terminal
// or a log that takes both shows it: both streams go to one file, in the order of the writes.
// POSIX only; for the native tests of the order of the program's lines.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_folder.h"

namespace ornifen::testing {

template <class Work>
std::string combined_output(Work work) {
  const TestFolder folder;
  const std::filesystem::path file = folder.path() / "combined-output.txt";
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  const int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  EXPECT_GE(target, 0);
  dup2(target, STDOUT_FILENO);
  dup2(target, STDERR_FILENO);
  close(target);
  work();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  return read_file(file);
}

}  // namespace ornifen::testing
