#include "common/console.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

namespace ornifen::console {
namespace {

std::mutex& output_mutex() {
  static std::mutex mutex;
  return mutex;
}

// A batch writes its run of lines once it holds this many bytes, so that a long run neither
// waits for its end nor holds much memory. Not smaller: a buffer of this size, once given
// back, leaves the heap keeping memory of that size for later calls rather than returning it
// to the system and faulting it in again on every call.
constexpr std::size_t kBatchRunLimit = std::size_t{1} << 20;

void write_unit(std::FILE* stream, std::string_view text) {
  std::lock_guard lock(output_mutex());
  // A stream that goes nowhere (a program started without a console) just drops the text.
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

ProgressLine::ProgressLine() { output_mutex().lock(); }

ProgressLine::~ProgressLine() {
  std::fputc('\n', stdout);
  std::fflush(stdout);
  output_mutex().unlock();
}

void ProgressLine::write(std::string_view part) {
  std::fwrite(part.data(), 1, part.size(), stdout);
}

std::error_code progress_checked(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::lock_guard lock(output_mutex());
  errno = 0;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  const int error_number = errno;
  std::clearerr(stdout);
  if (written || error_number == EBADF) return {};
  return std::error_code(error_number != 0 ? error_number : EIO, std::generic_category());
}

void progress(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_unit(stdout, text);
}

void progress_in_place(std::string& line) {
  line += '\n';
  write_unit(stdout, line);
}

void error_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_unit(stderr, text);
}

std::string trace_start(std::string_view location, std::string_view expression) {
  std::string text;
  text.reserve(location.size() + expression.size() + 256);
  append_trace_start(text, location, expression);
  return text;
}

void finish_trace(std::string& line) {
  line += '\n';
  write_unit(stderr, line);
}

void trace(std::string_view location, std::string_view expression, std::string_view value) {
  trace_into(location, expression, [&](std::string& line) { line += value; });
}

void append_trace_start(std::string& out, std::string_view location, std::string_view expression) {
  out += '[';
  out += location;
  out += "] ";
  out += expression;
  out += " = ";
}

namespace {
// The buffer of the thread's last batch, kept for its next one: a batch of many cards grows to
// a megabyte, which the heap would otherwise give back and fault in again on every call.
// A larger one is let go.
constexpr std::size_t kKeptBatchCapacity = 2 * kBatchRunLimit;
thread_local std::string spare_batch_buffer;
}  // namespace

LineBatch::LineBatch() : pending_(std::move(spare_batch_buffer)) {
  spare_batch_buffer = std::string();  // a batch made while this one lives gets its own
  pending_.clear();
}

LineBatch::~LineBatch() {
  flush();
  if (pending_.capacity() <= kKeptBatchCapacity) spare_batch_buffer = std::move(pending_);
}

std::string& LineBatch::open_line(Stream stream) {
  if (stream != stream_) {
    flush();
    stream_ = stream;
  }
  return pending_;
}

void LineBatch::close_line() {
  pending_ += '\n';
  if (pending_.size() >= kBatchRunLimit) flush();
}

void LineBatch::flush() {
  if (pending_.empty()) return;
  write_unit(stream_ == Stream::output ? stdout : stderr, pending_);
  pending_.clear();
}

}  // namespace ornifen::console
