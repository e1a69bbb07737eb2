/*
 * Turns Google Benchmark results and measured medians into the report's table. `RunTimes`, used as
 * a reporter, stores each finished iteration run's time per iteration in seconds under its
 * function name. `print_line` formats one case, choosing units by size and printing a ratio that
 * is either given or computed.
 */
#include "ratio_table.h"

#include <algorithm>

namespace ornifen::bench {
namespace {

double seconds_per_iteration(const benchmark::BenchmarkReporter::Run& run) {
  // This is the real time per iteration, expressed in `run.time_unit`. For example 250 in
  // `kMicrosecond` becomes 2.5e-4 s.
  double per_iteration = run.GetAdjustedRealTime();
  switch (run.time_unit) {
    case benchmark::kNanosecond:
      return per_iteration * 1e-9;
    case benchmark::kMicrosecond:
      return per_iteration * 1e-6;
    case benchmark::kMillisecond:
      return per_iteration * 1e-3;
    case benchmark::kSecond:
      return per_iteration;
  }
  return per_iteration;
}

// Examples: 0.0042 gives "4.20 ms", 3.5e-6 gives "3.5 us", and 12500000 bytes give "12.5 MB"
// (decimal megabytes).
std::string amount(double value, bool bytes) {
  char text[32];
  if (bytes) {
    std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
  } else if (value >= 1.0) {
    std::snprintf(text, sizeof text, "%.3f s", value);
  } else if (value >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2f ms", value * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f us", value * 1e6);
  }
  return text;
}

}  // namespace

void RunTimes::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Runs that failed and aggregate runs are skipped. A later run with the same function name
    // overwrites an earlier one.
    if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
    seconds_[run.run_name.function_name] = seconds_per_iteration(run);
  }
}

double RunTimes::seconds(const std::string& name) const {
  const auto found = seconds_.find(name);
  return found == seconds_.end() ? 0.0 : found->second;
}

// Takes its values by copy, so the sort leaves the caller's vector in its order.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For {1, 2, 3, 4}, `middle` is 2 and the median is (2 + 3) / 2 = 2.5. For {5, 1, 3} it is the
  // sorted middle value, 3.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void print_header(std::FILE* out) {
  std::fprintf(out, "%-76s %12s %12s %7s\n", "case", "ours", "reference", "ratio");
}

void print_line(std::FILE* out, const RatioLine& line) {
  // A given ratio wins. With no reference the ratio prints as 0 instead of dividing by zero.
  const double ratio = line.ratio != 0      ? line.ratio
                       : line.reference > 0 ? line.ours / line.reference
                                            : 0;
  std::fprintf(out, "%-76s %12s %12s %7.2f\n", line.label.c_str(),
               amount(line.ours, line.bytes).c_str(), amount(line.reference, line.bytes).c_str(),
               ratio);
  // Each line is flushed so the table shows progress while later cases still run.
  std::fflush(out);
}

}  // namespace ornifen::bench
