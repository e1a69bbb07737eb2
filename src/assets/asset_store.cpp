#include "assets/asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "assets/key_hash.h"

namespace ornifen::assets {
namespace {

constexpr std::size_t kSmallestOutput = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decompresses one complete brotli stream into a buffer of `size` bytes, in one call when the
// size is right (the buffer grows only when it is not); nothing when the stream is damaged,
// truncated or followed by stray bytes.
std::optional<std::vector<std::uint8_t>> decompress(std::string_view stored, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> output(size);
  std::size_t available_in = stored.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stored.data());
  std::size_t produced = 0;
  for (;;) {
    std::size_t available_out = output.size() - produced;
    std::uint8_t* next_out = output.data() + produced;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    produced = static_cast<std::size_t>(next_out - output.data());
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;
        output.resize(produced);
        return output;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        output.resize(std::max(output.size() * 2, kSmallestOutput));
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // all of it was given
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetStore::read_asset(std::string_view key) const {
  const auto& table = *table_;
  const std::size_t bucket_count = table.displacements.size() / 2;
  if (table.slot_of.empty() || bucket_count == 0) return std::nullopt;

  const KeyHash hash = hash_key(key, table.seed);
  const std::size_t bucket = hash.bucket_value % bucket_count;
  const std::uint32_t slot =
      displaced_slot(hash, table.displacements[2 * bucket], table.displacements[2 * bucket + 1],
                     static_cast<std::uint32_t>(table.slot_of.size()));
  const AssetEntry& entry = table.entries[table.slot_of[slot]];
  if (entry.key != key) return std::nullopt;
  return decompress(entry.stored, entry.size);
}

std::vector<PolicyHash> AssetStore::page_hashes(std::string_view page_key) const {
  std::vector<PolicyHash> hashes(table_->global_hashes.begin(), table_->global_hashes.end());
  for (const PageHashes& page : table_->page_hashes) {
    if (page.page_key == page_key)
      hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  }
  return hashes;
}

}  // namespace ornifen::assets
