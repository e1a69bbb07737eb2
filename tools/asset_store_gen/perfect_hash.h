// The construction of the asset table's minimal perfect hash: every key gets a slot of its
// own among as many slots as there are keys. Used by the generator (and its tests).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ornifen::assets {

struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> displacements;  // d1, d2 per bucket
  std::vector<std::uint32_t> slot_of;        // slot -> index into the keys
};

// Nothing when no seed tried gives a perfect hash (duplicate keys, in practice).
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace ornifen::assets
