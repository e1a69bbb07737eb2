// Whole-process timing: two commands run in turn (A B A B ...) after a warm-up, each with
// its standard input from a file and its output to the null device; wall-clock seconds and
// peak resident set of each finished run. And the resident set of a long-running process
// before and after it answers one request.
#pragma once

#include <string>
#include <vector>

namespace ornifen::bench {

struct ProcessCommand {
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // NAME=value added to this process's own
  std::string input_file;                // "" for the null device
  // Whether the peak resident set is watched while the process runs (every millisecond, so the
  // wall-clock time of a short run is less exact).
  bool watch_peak = false;
};

struct PairedTimes {
  std::vector<double> first;
  std::vector<double> second;
  std::vector<double> ratios;       // first / second of each round
  std::vector<double> first_peak;   // bytes, the peak resident set of each run (when watched)
  std::vector<double> second_peak;  // bytes
};

// At least `rounds` rounds, and more while either command has been timed for less than
// `seconds` in all (up to 50 times `rounds`): a short command is timed often enough that its
// median holds still from one run of the benchmark to the next.
PairedTimes time_in_turn(const ProcessCommand& first, const ProcessCommand& second, int rounds,
                         double seconds = 0);

struct ResidentSets {
  double before = 0;  // bytes, once `warm_up` was answered
  double after = 0;   // bytes, a second after `request` was answered
};

// Starts `command`, which answers request lines on its standard input with reply lines on its
// standard output ({"id":n,...}), sends the line `warm_up` (id 1) and then `request` (id 2),
// and reads the resident set after each reply.
ResidentSets resident_around_request(const ProcessCommand& command, const std::string& warm_up,
                                     const std::string& request);

}  // namespace ornifen::bench
