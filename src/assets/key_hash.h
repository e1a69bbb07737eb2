// The perfect-hash function of the asset table: one pass over the key gives its bucket and
// the two values that, with the bucket's displacement pair, pick its slot. Shared by the
// store's lookup and the build-time generator so that both agree bit for bit.
#pragma once

#include <cstdint>
#include <string_view>

namespace ornifen::assets {

struct KeyHash {
  std::uint32_t bucket_value;
  std::uint32_t f1;
  std::uint32_t f2;
};

KeyHash hash_key(std::string_view key, std::uint64_t seed);

inline std::uint32_t displaced_slot(const KeyHash& hash, std::uint32_t d1, std::uint32_t d2,
                                    std::uint32_t slot_count) {
  return (d2 + hash.f1 * d1 + hash.f2) % slot_count;
}

}  // namespace ornifen::assets
