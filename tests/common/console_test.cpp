// A batch of lines: what reaches the two standard streams, and in which order, when both go to
// one file as in a terminal or a log.
#include "common/console.h"

#include <gtest/gtest.h>

#include <string>

#include "combined_output.h"

namespace ornifen::console {
namespace {

using ornifen::testing::combined_output;

void write_some_lines() {
  LineBatch lines;
  lines.progress("first");
  lines.trace("here:1:2", "value", "7");
  lines.trace_into("here:3:4", "&record", [](std::string& out) { out += "Record {\n}"; });
  lines.progress_into([](std::string& out) { out += "second, in parts"; });
  lines.progress("third");
  // A line written directly waits for no batch, so the batch is flushed before it.
  lines.flush();
  error_line("direct");
  lines.trace("here:5:6", "\"literal\"", "\"literal\"");
}

TEST(LineBatch, KeepsEveryLineInTheOrderWrittenAcrossBothStreams) {
  EXPECT_EQ(combined_output(write_some_lines),
            "first\n"
            "[here:1:2] value = 7\n"
            "[here:3:4] &record = Record {\n}\n"
            "second, in parts\n"
            "third\n"
            "direct\n"
            "[here:5:6] \"literal\" = \"literal\"\n");

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  write_some_lines();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "first\nsecond, in parts\nthird\n");
  EXPECT_EQ(err,
            "[here:1:2] value = 7\n"
            "[here:3:4] &record = Record {\n}\n"
            "direct\n"
            "[here:5:6] \"literal\" = \"literal\"\n");
}

TEST(LineBatch, BatchesOfOneThreadKeepTheirOwnLines) {
  const std::string output = combined_output([] {
    {
      LineBatch warm_up;  // leaves its buffer for the next batch of this thread
      warm_up.progress("warm");
    }
    LineBatch outer;
    outer.progress("outer");
    {
      LineBatch inner;
      inner.progress("inner");
    }
    outer.progress("outer again");
  });
  EXPECT_EQ(output, "warm\ninner\nouter\nouter again\n");
}

TEST(LineBatch, ALongRunReachesItsStreamWhole) {
  std::string expected;
  const std::string output = combined_output([&] {
    LineBatch lines;
    for (int i = 0; i < 20000; ++i) {
      const std::string value(i % 97, static_cast<char>('a' + i % 26));
      lines.trace("run:1:1", std::to_string(i), value);
      expected += "[run:1:1] " + std::to_string(i) + " = " + value + "\n";
    }
    lines.progress("done");
    expected += "done\n";
  });
  EXPECT_EQ(output.size(), expected.size());
  EXPECT_TRUE(output == expected);
}

}  // namespace
}  // namespace ornifen::console
