/*
 * These tests check AssetStore against the generated fixture table, with the fixture files on disk
 * as the reference. They cover exact-key lookup, an independent copy per read, one stored value
 * per distinct content, the Brotli stream header and the page script hash. SingleEntryTable builds
 * a one-slot table by hand so that decompression can be tested with large, damaged or oddly sized
 * streams. The embedded store is checked for readable entries, and when a page is embedded, for
 * the theme sizes it ships.
 */
#include "assets/asset_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "common/base64.h"
#include "fixture_tables.h"
#include "platform/digest.h"

namespace ornifen::assets {
namespace {

using testing::as_text;
namespace fs = std::filesystem;

// Keys are "/" plus the path relative to the fixture folder in generic form, so "themes/Night
// Owl.json" becomes "/themes/Night Owl.json" on every platform, matching the store's keys. Files
// are read in binary mode so the bytes compare exactly.
std::map<std::string, std::string> fixture_files() {
  std::map<std::string, std::string> files;
  const fs::path root = ORNIFEN_FIXTURE_DIR;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string key = "/";
    key += fs::relative(item.path(), root).generic_string();
    files[key] = bytes.str();
  }
  return files;
}

// Compresses at quality 5. The buffer starts at the encoder's worst-case size and is cut to the
// size the encoder writes back into `size`.
std::string brotli(const std::string& bytes, int window_bits = 22) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, window_bits, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A one-entry table: with a single slot every key lands on it and only the key compare decides.
// `size` is the uncompressed size the table records (0: not known).
struct SingleEntryTable {
  // The table's spans point at this object's own `entry`, `displacements` and `slots`, so the
  // table is valid only while this object lives at its address.
  explicit SingleEntryTable(std::string stored_bytes, std::size_t size = 0)
      : stored(std::move(stored_bytes)) {
    entry = AssetEntry{"/file", stored, size};
    table = AssetTable{std::span(&entry, 1), 7, displacements, slots, {}, {}};
  }
  std::string stored;
  AssetEntry entry;
  // One bucket, stored as the pair of values the lookup reads at indices 2*bucket and 2*bucket+1.
  std::uint32_t displacements[2] = {0, 0};
  std::uint32_t slots[1] = {0};
  AssetTable table;
};

// Also checks that the listing has no repeated key and as many entries as there are files on disk.
TEST(AssetStore, ReadsEveryFileBackByteForByte) {
  const AssetStore store(testing::fixture_table());
  const auto files = fixture_files();
  ASSERT_EQ(store.list_assets().size(), files.size());
  std::set<std::string_view> listed;
  for (const AssetEntry& entry : store.list_assets()) {
    EXPECT_TRUE(listed.insert(entry.key).second) << entry.key;
    const auto bytes = store.read_asset(entry.key);
    ASSERT_TRUE(bytes.has_value()) << entry.key;
    ASSERT_TRUE(files.contains(std::string(entry.key))) << entry.key;
    EXPECT_EQ(as_text(*bytes), files.at(std::string(entry.key))) << entry.key;
  }
}

// Lookup is exact, with no case folding, slash or "." cleanup, percent decoding or trailing-slash
// trimming.
TEST(AssetStore, MissesEveryKeyThatIsNotExactlyStored) {
  const AssetStore store(testing::fixture_table());
  for (const char* key :
       {"index.html", "/Index.html", "/INDEX.HTML", "/index.html/", "//index.html", "/./index.html",
        "/themes/night owl.json", "/themes/Night%20Owl.json", "", "/", "/missing", "/index.htm"}) {
    EXPECT_FALSE(store.read_asset(key).has_value()) << key;
  }
  // Twelve bytes, which is "/index.html" plus a NUL, so the key compare uses the full view length,
  // not a C string.
  EXPECT_FALSE(store.read_asset(std::string_view("/index.html\0", 12)).has_value());
  EXPECT_FALSE(AssetStore(testing::no_page_table()).read_asset("/index.html").has_value());
}

// Each read returns its own buffer, so writing into one read does not change a later read.
TEST(AssetStore, EveryReadIsAFreshIndependentBuffer) {
  const AssetStore store(testing::fixture_table());
  auto first = store.read_asset("/index.html");
  auto second = store.read_asset("/index.html");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_NE(first->data(), second->data());
  (*first)[0] = 'X';
  EXPECT_EQ(as_text(*store.read_asset("/index.html")).front(), '<');
}

TEST(AssetStore, IdenticalFilesShareOneStoredValue) {
  const AssetStore store(testing::fixture_table());
  std::map<std::string_view, const char*> stored_at;
  for (const AssetEntry& entry : store.list_assets()) stored_at[entry.key] = entry.stored.data();
  // Two themes with identical bytes point at the same stored value.
  EXPECT_EQ(stored_at.at("/themes/Katzenmilch.json"), stored_at.at("/themes/Kuroir Theme.json"));
  EXPECT_EQ(*store.read_asset("/themes/Katzenmilch.json"),
            *store.read_asset("/themes/Kuroir Theme.json"));

  // Every other content is stored once, under its own value.
  std::map<const char*, std::string> content_at;
  // If two different contents shared one stored pointer, the emplace would keep the first one and
  // the EXPECT would fail. The count check below then rules out any content being stored twice.
  for (const AssetEntry& entry : store.list_assets()) {
    const std::string content = as_text(*store.read_asset(entry.key));
    auto [it, inserted] = content_at.emplace(entry.stored.data(), content);
    EXPECT_EQ(it->second, content) << entry.key;
  }
  std::set<std::string> distinct;
  for (const auto& [key, content] : fixture_files()) distinct.insert(content);
  EXPECT_EQ(content_at.size(), distinct.size());
}

TEST(AssetStore, StoredValuesAreBrotliStreamsWithATwentyTwoBitWindow) {
  const AssetStore store(testing::fixture_table());
  for (const AssetEntry& entry : store.list_assets()) {
    // An empty value would have no header byte to inspect.
    ASSERT_FALSE(entry.stored.empty());
    // The stream header's low bits give the window size: a 1, then 22 - 17 in three bits.
    EXPECT_EQ(static_cast<unsigned char>(entry.stored[0]) & 0x0F, 0x0B) << entry.key;
  }
}

// Every page, including a path with no file, gets the same single script hash.
TEST(AssetStore, PageHashesHoldTheOneScriptHashForAnyPage) {
  const AssetStore store(testing::fixture_table());
  const auto script = as_text(*store.read_asset("/assets/index-Fx1.js"));
  const auto digest = platform::sha256(script);
  ASSERT_TRUE(digest.ok()) << digest.error().text;
  const std::string encoded = base64(*digest);
  const std::string expected = "'sha256-" + encoded + "'";
  // A 32-byte SHA-256 gives 44 base64 characters; adding "'sha256-" and the closing quote makes
  // 53.
  ASSERT_EQ(expected.size(), 53u);

  for (const char* page : {"/index.html", "/about.html", "/nothing"}) {
    const auto hashes = store.page_hashes(page);
    ASSERT_EQ(hashes.size(), 1u) << page;
    EXPECT_EQ(hashes[0].kind, PolicyHash::Kind::script);
    EXPECT_EQ(hashes[0].value, expected);
  }
  // A table built without a page has no hashes at all.
  EXPECT_TRUE(AssetStore(testing::no_page_table()).page_hashes("/index.html").empty());
}

TEST(AssetStore, DecompressesThroughManyWorkingBuffers) {
  // A fixed seed makes the content repeatable. Random letters compress poorly, so the stream stays
  // long.
  std::mt19937 random(42);
  std::string content;
  for (int i = 0; i < 300000; ++i) content += static_cast<char>('a' + random() % 26);
  // A 64 KiB window: the output passes through the decoder's window many times over.
  const std::string stored = brotli(content, 16);
  // The stored stream must exceed three 4096-byte chunks for the test to mean anything.
  ASSERT_GT(stored.size(), 3 * 4096u);
  // The recorded size only sizes the buffer: missing, too small or too large, the bytes agree.
  for (const std::size_t recorded :
       {std::size_t{0}, content.size() / 3, content.size(), content.size() * 2}) {
    SingleEntryTable single(stored, recorded);
    const auto bytes = AssetStore(single.table).read_asset("/file");
    ASSERT_TRUE(bytes.has_value()) << recorded;
    EXPECT_EQ(as_text(*bytes), content) << recorded;
    // "/other" also lands on the single slot, so it misses only because the key compare fails.
    EXPECT_FALSE(AssetStore(single.table).read_asset("/other").has_value());
  }
}

TEST(AssetStore, ADamagedStreamReadsAsMissing) {
  std::string content(20000, 'x');
  // Letters a to q at every seventh byte give the encoder something other than one repeated byte.
  for (std::size_t i = 0; i < content.size(); i += 7) content[i] = static_cast<char>('a' + i % 17);
  const std::string stored = brotli(content);

  for (const std::size_t recorded : {std::size_t{0}, content.size()}) {
    // The damaged forms are a stream cut in half, a single byte, a valid stream followed by extra
    // bytes, an empty value and 64 bytes of 0xFF.
    for (const std::string& damaged :
         {stored.substr(0, stored.size() / 2), stored.substr(0, 1), stored + "trailing",
          std::string(), std::string(64, '\xFF')}) {
      SingleEntryTable single(damaged, recorded);
      EXPECT_FALSE(AssetStore(single.table).read_asset("/file").has_value())
          << damaged.size() << " " << recorded;
    }
    // The intact stream decodes under the same recorded size, so each failure above comes from the
    // damage alone.
    SingleEntryTable intact(stored, recorded);
    EXPECT_EQ(as_text(*AssetStore(intact.table).read_asset("/file")), content);
  }
}

TEST(AssetStore, EmbeddedStoreAnswersAndSetsUpWithoutEffect) {
  const AssetStore store = embedded_asset_store();
  // Setup is called before any read; the test then checks that every listed entry still reads.
  store.setup_store();
  EXPECT_FALSE(store.list_assets().empty());
  for (const AssetEntry& entry : store.list_assets()) {
    EXPECT_TRUE(store.read_asset(entry.key).has_value()) << entry.key;
  }
}

#ifdef ORNIFEN_EMBEDS_PAGE
// The editor themes travel byte for byte as the page's build ships them (CR LF line ends).
TEST(AssetStore, EmbeddedThemesHaveTheirShippedSizes) {
  const AssetStore store = embedded_asset_store();
  const auto size_of = [&](std::string_view key) {
    const auto bytes = store.read_asset(key);
    // A missing key counts as size 0, so it fails the size expectation instead of dereferencing an
    // empty result.
    return bytes ? bytes->size() : std::size_t{0};
  };
  EXPECT_EQ(size_of("/themes/themelist.json"), 1798u);
  EXPECT_EQ(size_of("/themes/Katzenmilch.json"), 9495u);
  EXPECT_EQ(size_of("/themes/Kuroir Theme.json"), 9495u);

  std::map<std::size_t, std::string> themes_by_size;
  std::size_t themes = 0;
  for (const AssetEntry& entry : store.list_assets()) {
    const std::string_view key = entry.key;
    if (!key.starts_with("/themes/") || !key.ends_with(".json") ||
        key == "/themes/themelist.json") {
      continue;
    }
    ++themes;
    // emplace keeps the first key seen at a given size, so themes of equal size do not replace
    // each other. The map's ends then give the smallest and the largest theme.
    themes_by_size.emplace(size_of(key), std::string(key));
  }
  // Fifty-four theme files, not counting themelist.json.
  EXPECT_EQ(themes, 54u);
  ASSERT_FALSE(themes_by_size.empty());
  using SizedKey = std::pair<const std::size_t, std::string>;
  EXPECT_EQ(*themes_by_size.begin(), SizedKey(1521, "/themes/SpaceCadet.json"));
  EXPECT_EQ(*themes_by_size.rbegin(), SizedKey(42957, "/themes/Brilliance Black.json"));
}
#endif

}  // namespace
}  // namespace ornifen::assets
