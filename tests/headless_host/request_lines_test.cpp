// The headless host's reading of its input lines: the lines std::getline would give, however
// the input arrives.
#include "request_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

namespace ornifen::headless {
namespace {

// Input that arrives `piece` bytes at a time, as through a pipe.
class Trickle : public std::streambuf {
 public:
  Trickle(std::string text, std::size_t piece, bool fails_at_end = false)
      : text_(std::move(text)), piece_(piece), fails_at_end_(fails_at_end) {}

 protected:
  int_type underflow() override {
    if (at_ >= text_.size()) {
      // As a file buffer whose read failed.
      if (fails_at_end_) throw std::ios_base::failure("error reading the file");
      return traits_type::eof();
    }
    const std::size_t size = std::min(piece_, text_.size() - at_);
    char* start = text_.data() + at_;
    setg(start, start, start + size);
    at_ += size;
    return traits_type::to_int_type(*start);
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t at_ = 0;
  bool fails_at_end_;
};

std::vector<std::string> lines_of(std::streambuf& input) {
  RequestLines requests(input);
  std::vector<std::string> lines;
  std::string line;
  while (requests.next(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> getline_lines(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(RequestLines, GivesTheLinesOfGetlineHoweverTheInputArrives) {
  const std::string long_line(3'000'000, 'x');
  for (const std::string& text :
       {std::string(), std::string("\n"), std::string("a"), std::string("a\nb\n"),
        std::string("a\n\n\nb"), std::string("{\"id\":1}\r\n \t\n"), "one\n" + long_line + "\ntwo",
        long_line + "\n" + long_line, std::string("\0\n\0", 3)}) {
    const std::vector<std::string> expected = getline_lines(text);
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{8192}, text.size() + 1}) {
      Trickle input(text, piece);
      EXPECT_EQ(lines_of(input), expected) << "piece " << piece << ", " << text.size() << " bytes";
    }
    std::stringbuf whole(text);
    EXPECT_EQ(lines_of(whole), expected) << text.size() << " bytes";
  }
}

TEST(RequestLines, AFailedReadEndsTheLines) {
  for (std::size_t piece : {std::size_t{1}, std::size_t{8192}}) {
    Trickle input("a\nb\n", piece, /*fails_at_end=*/true);
    EXPECT_EQ(lines_of(input), (std::vector<std::string>{"a", "b"})) << "piece " << piece;
    Trickle nothing("", piece, /*fails_at_end=*/true);
    EXPECT_EQ(lines_of(nothing), std::vector<std::string>{}) << "piece " << piece;
  }
}

}  // namespace
}  // namespace ornifen::headless
