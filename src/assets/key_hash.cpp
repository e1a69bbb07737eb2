/*
 * Turns a key and seed into three 32-bit values. The mixed seed starts the state, each byte is
 * folded in by xor and multiply, and the state is mixed twice. The first result splits into
 * bucket_value and f1; the second gives f2.
 */
#include "assets/key_hash.h"

namespace ornifen::assets {
namespace {

std::uint64_t mix(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

}  // namespace

KeyHash hash_key(std::string_view key, std::uint64_t seed) {
  std::uint64_t value = 0xcbf29ce484222325ULL ^ mix(seed);
  for (unsigned char byte : key) {
    value ^= byte;
    value *= 0x100000001b3ULL;
  }
  const std::uint64_t first = mix(value);
  const std::uint64_t second = mix(first ^ 0x2545f4914f6cdd1dULL);
  return KeyHash{static_cast<std::uint32_t>(first >> 32), static_cast<std::uint32_t>(first),
                 static_cast<std::uint32_t>(second)};
}

}  // namespace ornifen::assets
