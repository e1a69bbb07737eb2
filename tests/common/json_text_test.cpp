// The JSON string writer against nlohmann's, which escapes the same set the same way: every
// ASCII byte at every place of an eight-byte word, so that the word-at-a-time skip misses no
// byte that must be escaped, wherever it falls, and escapes nothing else.
#include "common/json_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "common/utf8_sequence.h"

namespace ornifen {
namespace {

std::string expected_json(const std::string& text) { return nlohmann::json(text).dump(); }

std::string written_json(const std::string& text) {
  std::string out = "prefix:";
  append_json_string(out, text);
  return out.substr(7);
}

TEST(JsonStringWriting, EscapesEachByteThatNeedsItWhereverItFalls) {
  // Plain bytes around each position, a multi-byte character among them, and runs longer than
  // one word on both sides, so that every path of the scan meets the byte.
  const std::string plain = "abcdefgh ijklmnopq caf\xc3\xa9";
  for (int byte = 0; byte < 0x80; ++byte) {
    for (std::size_t at = 0; at <= 17; ++at) {
      std::string text = plain.substr(0, at) + static_cast<char>(byte) + plain.substr(at);
      ASSERT_EQ(written_json(text), expected_json(text)) << "byte " << byte << " at " << at;
    }
  }
}

TEST(JsonStringWriting, BytesThatNeedEscapesSideBySideAndAtTheEnds) {
  const std::string texts[] = {"",
                               "\"",
                               "\\\\\\\"\"\"",
                               std::string("\0\x1f\x7f", 3),
                               "\n\n\n\n\n\n\n\n\n",
                               "12345678\"",
                               "\"12345678",
                               "1234567\t8",
                               "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\"\r\n"};
  for (const std::string& text : texts) {
    EXPECT_EQ(written_json(text), expected_json(text));
  }
  // A long text is escaped in pieces of a few kilobytes: escapes on and around their edges.
  std::string long_text;
  for (int piece = 1; piece <= 3; ++piece) {
    long_text.resize(piece * 4096 - 2, 'x');
    long_text += "\"\x01\\\n";
  }
  EXPECT_EQ(written_json(long_text), expected_json(long_text));
}

// The fast whole-text check and the per-sequence rule of the readers that report or replace
// ill-formed bytes must agree on every text: random bytes, mostly from the edges of the lead
// and continuation ranges, with ASCII runs long enough for the eight-byte skip.
TEST(Utf8Check, AgreesWithTheSequenceRule) {
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED,
                                 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 12, 'a');
    const std::size_t tail = random() % 6;
    for (std::size_t k = 0; k < tail; ++k) {
      text += static_cast<char>(edges[random() % std::size(edges)]);
    }
    text.append(random() % 10, 'b');
    bool well_formed = true;
    for (std::size_t at = 0; at < text.size() && well_formed;) {
      const Utf8Sequence sequence = utf8_sequence_at(text, at);
      well_formed = sequence.length != 0;
      at += sequence.length;
    }
    EXPECT_EQ(is_utf8(text), well_formed) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace ornifen
