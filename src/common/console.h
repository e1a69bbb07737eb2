// Progress lines (standard output) and debug traces (standard error). Each line is written
// as one unit, so lines from concurrent tasks never interleave. Any module may use it.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace ornifen::console {

// Writes `line` and a line end to standard output, then flushes.
void progress(std::string_view line);

// Like progress for a line already in a buffer of the caller's: the line end is appended to
// `line` itself, so a long line is never copied.
void progress_in_place(std::string& line);

// One line of standard output written in parts, so that a long line needs no buffer of its
// whole length. It holds the output lock from construction to destruction, so no other line
// comes between its parts; the destructor writes the line end and flushes.
class ProgressLine {
 public:
  ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine();
  void write(std::string_view part);
};

// Like progress, but tells why the line could not be written (a pipe whose reader has
// gone, a full disk). A process without standard output drops the line and succeeds.
std::error_code progress_checked(std::string_view line);

// Writes `line` and a line end to standard error, then flushes.
void error_line(std::string_view line);

// Writes "[<location>] <expression> = <value>" and a line end to standard error, where
// `location` is "module/path:line:column" and `value` is already in its debug form.
void trace(std::string_view location, std::string_view expression, std::string_view value);

// The parts of trace_into: "[<location>] <expression> = ", and the line end and the write.
std::string trace_start(std::string_view location, std::string_view expression);
void finish_trace(std::string& line);

// The same line with the value written straight into it by `write_value(std::string& out)`,
// so that a long debug form is formatted once, in place, and written with one write.
template <class WriteValue>
void trace_into(std::string_view location, std::string_view expression, WriteValue write_value) {
  std::string line = trace_start(location, expression);
  write_value(line);
  finish_trace(line);
}

}  // namespace ornifen::console
