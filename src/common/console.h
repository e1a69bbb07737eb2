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
void append_trace_start(std::string& out, std::string_view location, std::string_view expression);
void finish_trace(std::string& line);

// The same line with the value written straight into it by `write_value(std::string& out)`,
// so that a long debug form is formatted once, in place, and written with one write.
template <class WriteValue>
void trace_into(std::string_view location, std::string_view expression, WriteValue write_value) {
  std::string line = trace_start(location, expression);
  write_value(line);
  finish_trace(line);
}

// Progress lines and traces gathered in the order written, for code that writes many lines in
// a row (the card extraction traces every card): each run of lines to one stream is written as
// one unit when a line to the other stream follows, when the run grows large, and at flush()
// or the end. Every line stays byte-identical and in its order, within each stream and across
// the two; only the writes are fewer. One task's object; lines of other tasks fall between
// the runs, never inside a line.
class LineBatch {
 public:
  LineBatch();
  LineBatch(const LineBatch&) = delete;
  LineBatch& operator=(const LineBatch&) = delete;
  ~LineBatch();

  // As console::progress, with the line written by `write_line(std::string& out)`.
  template <class WriteLine>
  void progress_into(WriteLine write_line) {
    write_line(open_line(Stream::output));
    close_line();
  }
  void progress(std::string_view line) {
    progress_into([&](std::string& out) { out += line; });
  }

  // As console::trace_into and console::trace.
  template <class WriteValue>
  void trace_into(std::string_view location, std::string_view expression, WriteValue write_value) {
    std::string& out = open_line(Stream::error);
    append_trace_start(out, location, expression);
    write_value(out);
    close_line();
  }
  void trace(std::string_view location, std::string_view expression, std::string_view value) {
    trace_into(location, expression, [&](std::string& out) { out += value; });
  }
  // The same for a trace whose start (trace_start of its location and expression) is made
  // once beforehand, for a trace written many times.
  template <class WriteValue>
  void trace_with_start_into(std::string_view start, WriteValue write_value) {
    std::string& out = open_line(Stream::error);
    out += start;
    write_value(out);
    close_line();
  }
  void trace_with_start(std::string_view start, std::string_view value) {
    trace_with_start_into(start, [&](std::string& out) { out += value; });
  }

  // Writes the lines gathered so far.
  void flush();

 private:
  enum class Stream { output, error };
  std::string& open_line(Stream stream);
  void close_line();

  Stream stream_ = Stream::output;
  std::string pending_;
};

}  // namespace ornifen::console
