#include "assets/asset_store.h"

#include <brotli/decode.h>

#include <memory>

#include "assets/key_hash.h"

namespace ornifen::assets {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decompresses one complete brotli stream into a buffer with room for `size` bytes (it grows
// when the size is missing or wrong); nothing when the stream is damaged, truncated or
// followed by stray bytes. The decoder's output is taken straight from its window and
// appended, so the buffer is written once and never zero-filled first.
std::optional<std::vector<std::uint8_t>> decompress(std::string_view stored, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> output;
  output.reserve(size);
  std::size_t available_in = stored.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stored.data());
  for (;;) {
    std::size_t no_room = 0;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &no_room, nullptr, nullptr);
    const std::size_t before = output.size();
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t taken = 0;  // as much as is ready
      const std::uint8_t* ready = BrotliDecoderTakeOutput(decoder.get(), &taken);
      output.insert(output.end(), ready, ready + taken);
    }
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The decoder only asks for room when output waits; asking with none would repeat.
        if (output.size() == before) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;
        return output;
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
