#include "request_lines.h"

#include <algorithm>
#include <cstring>

#include "platform/large_pages.h"

namespace ornifen::headless {
namespace {

// From a megabyte on, the line grows eightfold at each step and in large pages.
constexpr std::size_t kLargeLine = std::size_t{1} << 20;

void make_room(std::string& line, std::size_t bytes) {
  if (line.capacity() - line.size() >= bytes) return;
  const std::size_t wanted = line.size() + bytes;
  if (wanted < kLargeLine) {
    line.reserve(std::max(wanted, 2 * line.capacity()));
    return;
  }
  std::string larger;
  larger.reserve(std::max(wanted, 8 * line.capacity()));
  platform::prefer_large_pages(larger.data(), larger.capacity());
  larger += line;
  line.swap(larger);
}

}  // namespace

bool RequestLines::next(std::string& line) {
  line.clear();
  if (ahead_at_ < ahead_.size()) {
    const std::string_view ahead = std::string_view(ahead_).substr(ahead_at_);
    if (const std::size_t end = ahead.find('\n'); end != std::string_view::npos) {
      line.assign(ahead.substr(0, end));
      ahead_at_ += end + 1;
      return true;
    }
    line.assign(ahead);
  }
  ahead_.clear();
  ahead_at_ = 0;
  // A stream buffer tells of a failed read by throwing (std::getline's stream turns that into
  // its failed state): input that can no longer be read ends the lines, as it ends getline's.
  // Windows, for one, fails the read of a program started without standard input.
  try {
    return read_rest_of_line(line);
  } catch (const std::exception&) {
    return !line.empty();
  }
}

bool RequestLines::read_rest_of_line(std::string& line) {
  for (;;) {
    if (input_.sgetc() == std::streambuf::traits_type::eof()) return !line.empty();
    // What the stream holds now is taken whole (at least the character just seen, from a
    // stream that does not tell); its next read waits for more input.
    const auto available =
        static_cast<std::size_t>(std::max<std::streamsize>(input_.in_avail(), 1));
    make_room(line, available);
    const std::size_t start = line.size();
    line.resize(start + available);
    const auto taken = static_cast<std::size_t>(
        input_.sgetn(line.data() + start, static_cast<std::streamsize>(available)));
    line.resize(start + taken);
    if (const void* end = std::memchr(line.data() + start, '\n', taken)) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(end) - line.data());
      ahead_.assign(line, at + 1);
      line.resize(at);
      return true;
    }
  }
}

}  // namespace ornifen::headless
