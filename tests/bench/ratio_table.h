// The benchmark's report: one line per case with the program's median, the reference's
// median and their ratio (program / reference; below 1 the program is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ornifen::bench {

// Collects the per-round median of every Google Benchmark case, in seconds, by name.
class MedianCollector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override;
  const std::map<std::string, double>& medians() const { return medians_; }

 private:
  std::map<std::string, double> medians_;
};

double median(std::vector<double> values);

struct RatioLine {
  std::string label;
  double ours = 0;       // seconds (or bytes for a memory case)
  double reference = 0;  // same unit
  bool bytes = false;
};

void print_header(std::FILE* out);
void print_line(std::FILE* out, const RatioLine& line);

}  // namespace ornifen::bench
