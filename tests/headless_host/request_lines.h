// The headless host's standard input, line by line. A request that stores a long note is a
// line of tens of megabytes: it is read in whole buffers of the stream straight into a line
// that grows in few large steps in large pages, where std::getline grows it a piece at a time
// into fresh small pages, whose first touch costs more than the copying. Used by the host's
// entry, on its one reading thread.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace ornifen::headless {

class RequestLines {
 public:
  explicit RequestLines(std::streambuf& input) : input_(input) {}

  // The next line, without its "\n" (the last one may have none); false at the end of the
  // input. Lines end at "\n" only, as std::getline ends them.
  bool next(std::string& line);

 private:
  // Reads on from the stream into `line` until a "\n" or the end; throws what the stream throws.
  bool read_rest_of_line(std::string& line);

  std::streambuf& input_;
  std::string ahead_;         // what was read beyond the line handed out last
  std::size_t ahead_at_ = 0;  // where in `ahead_` the next line begins
};

}  // namespace ornifen::headless
