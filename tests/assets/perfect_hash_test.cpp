/*
 * These tests check build_perfect_hash by running keys through the store's own lookup steps,
 * bucket then displaced slot. For 1 to 3000 keys, every key must land on a distinct in-range slot
 * that maps back to its own index. Duplicate keys must be refused, and an empty key list must be
 * accepted.
 */
#include "perfect_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/key_hash.h"

namespace ornifen::assets {
namespace {

// Where `key` lands, computed exactly as the store's lookup does.
std::uint32_t slot_of_key(const PerfectHash& hash, std::string_view key) {
  const KeyHash h = hash_key(key, hash.seed);
  // Displacements are stored as pairs, so the bucket count is half the array length.
  const std::size_t bucket = h.bucket_value % (hash.displacements.size() / 2);
  return displaced_slot(h, hash.displacements[2 * bucket], hash.displacements[2 * bucket + 1],
                        static_cast<std::uint32_t>(hash.slot_of.size()));
}

TEST(PerfectHash, GivesEveryKeyItsOwnSlot) {
  for (std::size_t count : {1u, 2u, 7u, 61u, 400u, 3000u}) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
      // Every third key ends in ".JSON" rather than ".json", mixing upper- and lower-case endings
      // among the keys.
      names.push_back("/themes/Theme " + std::to_string(i) + (i % 3 ? ".json" : ".JSON"));
    }
    const std::vector<std::string_view> keys(names.begin(), names.end());
    const auto hash = build_perfect_hash(keys);
    ASSERT_TRUE(hash.has_value()) << count;
    ASSERT_EQ(hash->slot_of.size(), count);
    std::set<std::uint32_t> slots;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t slot = slot_of_key(*hash, keys[i]);
      ASSERT_LT(slot, count);
      // slot_of maps a slot back to the key's index in the input order.
      EXPECT_EQ(hash->slot_of[slot], i) << keys[i];
      slots.insert(slot);
    }
    // With `count` keys all below `count` and all distinct, the slots form a permutation of 0 to
    // count-1.
    EXPECT_EQ(slots.size(), count);
  }
}

TEST(PerfectHash, RefusesDuplicateKeysAndAcceptsNone) {
  const std::vector<std::string_view> duplicates = {"/a", "/b", "/a"};
  EXPECT_FALSE(build_perfect_hash(duplicates).has_value());
  // No keys gives a valid hash with no slots.
  const auto empty = build_perfect_hash({});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->slot_of.empty());
}

}  // namespace
}  // namespace ornifen::assets
