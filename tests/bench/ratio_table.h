// The benchmark's report: one line per case with the program's median, the reference's
// median and their ratio (program / reference; below 1 the program is faster), which a case
// timed in paired rounds gives as the median of its rounds' ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ornifen::bench {

// Collects the time per iteration of every Google Benchmark run, in seconds, by name.
class RunTimes : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override;
  // 0 when no run of that name finished.
  double seconds(const std::string& name) const;

 private:
  std::map<std::string, double> seconds_;
};

double median(std::vector<double> values);

struct RatioLine {
  std::string label;
  double ours = 0;       // seconds (or bytes for a memory case)
  double reference = 0;  // same unit
  bool bytes = false;
  double ratio = 0;  // when not 0, printed instead of ours / reference (e.g. paired rounds)
};

void print_header(std::FILE* out);
void print_line(std::FILE* out, const RatioLine& line);

}  // namespace ornifen::bench
