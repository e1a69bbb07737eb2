// The page's files, compiled into the program as brotli streams in a fixed table with a
// perfect-hash lookup. The table is generated at build time by tools/asset_store_gen; this
// module only looks up, decompresses and lists. The start-up hands the store to the host,
// which answers the web view's requests through asset_resolver.h. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ornifen::assets {

// One stored file: its absolute key ("/themes/Nord.json"), its compressed bytes and its size
// uncompressed, so that a read decodes into one buffer of the right size. Files with
// byte-identical contents point at the same stored bytes.
struct AssetEntry {
  std::string_view key;
  std::string_view stored;
  std::size_t size = 0;
};

// A content-security hash: "'sha256-<base64 digest>'".
struct PolicyHash {
  enum class Kind { script, style };
  Kind kind;
  std::string_view value;
};

// The hashes of one page's inline scripts and styles.
struct PageHashes {
  std::string_view page_key;
  std::span<const PolicyHash> hashes;
};

// The generated constant data. `slot_of` maps a hash position to an index into `entries`;
// `displacements` holds one (d1, d2) pair per bucket.
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::uint64_t seed;
  std::span<const std::uint32_t> displacements;
  std::span<const std::uint32_t> slot_of;
  std::span<const PolicyHash> global_hashes;
  std::span<const PageHashes> page_hashes;
};

class AssetStore {
 public:
  explicit AssetStore(const AssetTable& table) : table_(&table) {}

  // The set-up step the host runs once at its first ready event; there is nothing to set up.
  void setup_store() const {}

  // The file's uncompressed bytes, freshly decompressed on every call, or nothing when no
  // entry has exactly this key (letter case counts, no normalising) or its stream is damaged.
  std::optional<std::vector<std::uint8_t>> read_asset(std::string_view key) const;

  // Every entry in table order; keys and stored bytes are borrowed from the constant table.
  std::span<const AssetEntry> list_assets() const { return table_->entries; }

  // The global hashes first, then those recorded for `page_key`.
  std::vector<PolicyHash> page_hashes(std::string_view page_key) const;

 private:
  const AssetTable* table_;
};

// The program's own page, generated into the library target `ornifen_asset_store`.
const AssetTable& embedded_asset_table();
inline AssetStore embedded_asset_store() { return AssetStore(embedded_asset_table()); }

}  // namespace ornifen::assets
