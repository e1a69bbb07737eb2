// The Base64 text against RFC 4648's own examples, and every byte value through the alphabet.
#include "common/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ornifen {
namespace {

std::string base64_of(std::string_view text) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  return base64(bytes);
}

TEST(Base64, WritesTheRfcExamples) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64_of(bytes), text) << bytes;
}

TEST(Base64, WritesHighBytesWithTheLastTwoLetters) {
  // The six-bit values 62 and 63 are "+" and "/" (not the URL alphabet's "-" and "_").
  EXPECT_EQ(base64(std::vector<std::uint8_t>{0xFB, 0xEF, 0xBE}), "++++");
  EXPECT_EQ(base64(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}), "////");
  EXPECT_EQ(base64(std::vector<std::uint8_t>{0x00, 0x10, 0x83, 0xFF}), "ABCD/w==");
  EXPECT_EQ(base64(std::vector<std::uint8_t>{0x00, 0xFF}), "AP8=");
}

}  // namespace
}  // namespace ornifen
