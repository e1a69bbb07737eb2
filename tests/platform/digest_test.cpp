// The digests against the published SHA-256 and SHA-384 examples (FIPS 180-2's one-block,
// empty and multi-block messages), on this system's own cryptography.
#include "platform/digest.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace ornifen::platform {
namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

struct Example {
  const char* message;
  const char* sha256;
  const char* sha384;
};

const Example kExamples[] = {
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded163"
     "1a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be0743"
     "4c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    // 448 bits: the padding no longer fits the first block.
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
     "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05ab"
     "fe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
    // 896 bits: the same for SHA-384's 1024-bit blocks.
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
     "qrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d2"
     "2fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
};

TEST(Digest, MatchesThePublishedExamples) {
  for (const Example& example : kExamples) {
    const Result<Sha256Digest> sha256_digest = sha256(example.message);
    ASSERT_TRUE(sha256_digest.ok()) << sha256_digest.error().text;
    EXPECT_EQ(hex(*sha256_digest), example.sha256) << '"' << example.message << '"';
    const Result<Sha384Digest> sha384_digest = sha384(example.message);
    ASSERT_TRUE(sha384_digest.ok()) << sha384_digest.error().text;
    EXPECT_EQ(hex(*sha384_digest), example.sha384) << '"' << example.message << '"';
  }
}

TEST(Digest, ReadsOnlyTheBytesItIsGiven) {
  // A view into a longer text, not ending at a zero byte.
  const std::string text = "xabcx";
  EXPECT_EQ(hex(*sha256(std::string_view(text).substr(1, 3))), kExamples[0].sha256);
  EXPECT_EQ(hex(*sha384(std::string_view(text).substr(1, 3))), kExamples[0].sha384);
}

}  // namespace
}  // namespace ornifen::platform
