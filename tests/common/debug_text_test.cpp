// The debug form written in place, where exactly its own room is made, is the form that the
// appending writer makes of the same text.
#include "common/debug_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace ornifen {
namespace {

TEST(DebugText, WrittenInPlaceInExactlyItsRoomAsAppended) {
  // Bytes of every kind the form tells apart: plain, escaped ASCII, characters that stand,
  // combining and invisible ones, and bytes that are not UTF-8, also cut off at the end.
  const std::vector<std::string> pieces = {"a",
                                           "plain words",
                                           "\"",
                                           "\\",
                                           "\n",
                                           "\t",
                                           std::string(1, '\0'),
                                           "\x1f",
                                           "\x7f",
                                           "caf\xc3\xa9",
                                           "e\xcc\x81",
                                           "\xc2\xa0",
                                           "\xe2\x80\x8b",
                                           "\xf0\x9f\x99\x82",
                                           "\xff",
                                           "\xc3",
                                           "\xe2\x82",
                                           "\xed\xa0\x80"};
  std::mt19937 random(27);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    // Long enough that appending takes its own way, with the last pieces in the short tail.
    const std::size_t length = 256 + random() % 64;
    while (text.size() < length) text += pieces[random() % pieces.size()];
    const std::string appended = debug_quoted(text);
    ASSERT_EQ(debug_quoted_size(text), appended.size());
    std::vector<char> room(appended.size());
    char* end = write_debug_quoted(room.data(), text);
    ASSERT_EQ(end, room.data() + room.size()) << appended;
    EXPECT_EQ(std::string(room.begin(), room.end()), appended);
  }
}

}  // namespace
}  // namespace ornifen
