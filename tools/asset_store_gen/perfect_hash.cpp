/*
 * Builds a minimal perfect hash over the given keys. hash_key with a seed picks each key's bucket,
 * and displaced_slot turns a bucket's displacement pair into slots. For each seed, starting at 1,
 * buckets are placed largest first into one slot table that all buckets share. A seed is kept only
 * if every bucket finds a pair; otherwise everything is rebuilt with the next seed.
 */
#include "perfect_hash.h"

#include <algorithm>

#include "assets/key_hash.h"

namespace ornifen::assets {

// Hash and displace: keys fall into buckets of about five; the largest buckets are placed
// first, each with the first displacement pair that sends all its keys to free slots.
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys) {
  const auto slot_count = static_cast<std::uint32_t>(keys.size());
  // No keys yields a default result with seed 0 and empty tables, not nullopt.
  if (slot_count == 0) return PerfectHash{};
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  // Duplicate keys would collide under every seed, so they are rejected before any search.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
  // Rounds up, so 12 keys give (12 + 4) / 5 = 3 buckets.
  const std::uint32_t bucket_count = (slot_count + 4) / 5;
  for (std::uint64_t seed = 1; seed < 1000; ++seed) {
    std::vector<KeyHash> hashes;
    std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
    for (std::uint32_t i = 0; i < slot_count; ++i) {
      hashes.push_back(hash_key(keys[i], seed));
      buckets[hashes.back().bucket_value % bucket_count].push_back(i);
    }
    std::vector<std::uint32_t> order(bucket_count);
    for (std::uint32_t b = 0; b < bucket_count; ++b) order[b] = b;
    // stable_sort keeps buckets of equal size in index order, so placement is deterministic for a
    // given seed.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return buckets[a].size() > buckets[b].size();
    });

    // UINT32_MAX in slot_of marks a free slot; displacements start at zero.
    PerfectHash result{seed, std::vector<std::uint32_t>(2 * bucket_count, 0),
                       std::vector<std::uint32_t>(slot_count, UINT32_MAX)};
    bool placed_all = true;
    for (std::uint32_t bucket : order) {
      bool placed = false;
      std::vector<std::uint32_t> slots;
      for (std::uint32_t d1 = 0; d1 < slot_count && !placed; ++d1) {
        for (std::uint32_t d2 = 0; d2 < slot_count && !placed; ++d2) {
          slots.clear();
          bool fits = true;
          for (std::uint32_t file : buckets[bucket]) {
            const std::uint32_t slot = displaced_slot(hashes[file], d1, d2, slot_count);
            // A pair fails if a slot is taken by an earlier bucket or repeats within this bucket.
            if (result.slot_of[slot] != UINT32_MAX ||
                std::find(slots.begin(), slots.end(), slot) != slots.end()) {
              fits = false;
              break;
            }
            slots.push_back(slot);
          }
          if (!fits) continue;
          // slots follows the bucket's key order, so slots[k] belongs to buckets[bucket][k]. An
          // empty bucket fits at once with the pair (0, 0).
          for (std::size_t k = 0; k < slots.size(); ++k)
            result.slot_of[slots[k]] = buckets[bucket][k];
          result.displacements[2 * bucket] = d1;
          result.displacements[2 * bucket + 1] = d2;
          placed = true;
        }
      }
      // One bucket that cannot be placed discards the whole seed, and the next seed restarts from
      // empty tables.
      if (!placed) {
        placed_all = false;
        break;
      }
    }
    if (placed_all) return result;
  }
  return std::nullopt;
}

}  // namespace ornifen::assets
