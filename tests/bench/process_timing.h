// Whole-process timing: two commands run in turn (A B A B ...) after a warm-up, each with
// its standard input from a file and its output to the null device; wall-clock seconds of
// each finished run.
#pragma once

#include <string>
#include <vector>

namespace ornifen::bench {

struct ProcessCommand {
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // NAME=value added to this process's own
  std::string input_file;                // "" for the null device
};

struct PairedTimes {
  std::vector<double> first;
  std::vector<double> second;
};

PairedTimes time_in_turn(const ProcessCommand& first, const ProcessCommand& second, int rounds);

}  // namespace ornifen::bench
