// Build-time generator of the asset table: reads every file under a folder of built page
// files and writes a C++ source that defines the constant AssetTable (brotli streams with a
// 22-bit window, one stored value per distinct content, a perfect-hash lookup, and the
// content-security hash of each script the page shell loads).
//
//   asset_store_gen <folder> <output.cpp> <qualified function name>
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "perfect_hash.h"
#include "platform/digest.h"

namespace fs = std::filesystem;
using ornifen::assets::build_perfect_hash;
using ornifen::assets::PerfectHash;

namespace {

struct SourceFile {
  std::string key;
  std::string bytes;
  std::size_t blob = 0;
};

bool fail(const std::string& message) {
  std::cerr << "asset_store_gen: " << message << '\n';
  return false;
}

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < minimum[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      return false;
    i += length;
  }
  return true;
}

bool read_folder(const fs::path& folder, std::vector<SourceFile>& files) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return fail("not a folder: " + folder.string());
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    // The name's own bytes on POSIX systems; on Windows its UTF-16 text as UTF-8 (the
    // narrow form there would be the system's code page).
    const std::u8string name = fs::relative(it->path(), folder, error).generic_u8string();
    if (error) break;
    const std::string relative(name.begin(), name.end());
    if (!valid_utf8(relative)) return fail("file name is not UTF-8: " + relative);
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof()) return fail("cannot read " + it->path().string());
    files.push_back(SourceFile{"/" + relative, content.str()});
  }
  if (error) return fail("cannot list " + folder.string() + ": " + error.message());
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return true;
}

std::optional<std::string> compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

// Compresses every content on a few threads, the largest first, since the largest files
// (the page's scripts) take most of the time.
bool compress_all(const std::vector<std::string_view>& contents, std::vector<std::string>& blobs) {
  blobs.assign(contents.size(), std::string());
  std::vector<std::size_t> order(contents.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return contents[a].size() > contents[b].size(); });

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (std::size_t at = next++; at < order.size(); at = next++) {
      auto stored = compress(contents[order[at]]);
      if (!stored) {
        failed = true;
        return;
      }
      blobs[order[at]] = std::move(*stored);
    }
  };
  const std::size_t thread_count =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < thread_count && i < order.size(); ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return !failed;
}

// The page's content-security source for a script: its SHA-256 digest in Base64.
std::optional<std::string> script_hash(const std::string& bytes) {
  const auto digest = ornifen::platform::sha256(bytes);
  if (!digest) return fail(digest.error().text), std::nullopt;
  return "'sha256-" + ornifen::base64(*digest) + "'";
}

// The keys of the scripts that the page shell loads by <script src="...">, in page order.
std::vector<std::string> page_script_keys(const std::string& html) {
  std::vector<std::string> keys;
  // Same length as `html`, so positions carry over: lower case, every blank a space.
  std::string lower(html);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return std::isspace(c) ? ' ' : static_cast<char>(std::tolower(c));
  });
  for (std::size_t at = lower.find("<script"); at != std::string::npos;
       at = lower.find("<script", at + 1)) {
    const std::size_t tag_end = lower.find('>', at);
    if (tag_end == std::string::npos) break;
    if (lower[at + 7] != ' ' && lower[at + 7] != '>') continue;
    const std::string_view tag(lower.data() + at, tag_end - at);
    std::size_t src = tag.find(" src");
    while (src != std::string_view::npos) {
      std::size_t i = src + 4;
      while (i < tag.size() && tag[i] == ' ') ++i;
      if (i < tag.size() && tag[i] == '=') break;
      src = tag.find(" src", src + 1);
    }
    if (src == std::string_view::npos) continue;
    std::size_t i = tag.find('=', src) + 1;
    while (i < tag.size() && tag[i] == ' ') ++i;
    std::string value;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char quote = tag[i];
      const std::size_t close = tag.find(quote, i + 1);
      if (close == std::string_view::npos) continue;
      value = html.substr(at + i + 1, close - i - 1);
    } else {
      std::size_t close = i;
      while (close < tag.size() && tag[close] != ' ' && tag[close] != '>') ++close;
      value = html.substr(at + i, close - i);
    }
    if (value.find("://") != std::string::npos || value.rfind("//", 0) == 0) continue;
    value = value.substr(0, value.find_first_of("?#"));
    while (value.rfind("./", 0) == 0) value.erase(0, 2);
    if (value.empty()) continue;
    keys.push_back(value[0] == '/' ? value : "/" + value);
  }
  return keys;
}

// A C++ string literal of arbitrary bytes, split over lines; octal escapes keep it unambiguous.
void write_literal(std::ostream& out, std::string_view bytes) {
  out << '"';
  std::size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= 96) {
      out << "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out << static_cast<char>(c);
      column += 1;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out << escaped;
      column += 4;
    }
  }
  out << '"';
}

bool write_table(const fs::path& output, const std::string& function,
                 const std::vector<SourceFile>& files, const std::vector<std::string>& blobs,
                 const PerfectHash& hash, const std::vector<std::string>& script_hashes) {
  std::string name_space;
  std::string name = function;
  if (const std::size_t split = function.rfind("::"); split != std::string::npos) {
    name_space = function.substr(0, split);
    name = function.substr(split + 2);
  }

  std::ostringstream out;
  out << "// Generated by asset_store_gen; do not edit.\n"
         "#include <cstdint>\n#include <string_view>\n\n#include \"assets/asset_store.h\"\n\n"
         "namespace {\n\nusing ornifen::assets::AssetEntry;\nusing "
         "ornifen::assets::PolicyHash;\n\n";
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    out << "constexpr char kBlob" << i << "[] = ";
    write_literal(out, blobs[i]);
    out << ";\n";
  }
  out << "\nconstexpr AssetEntry kEntries[] = {\n";
  for (const SourceFile& file : files) {
    out << "    {std::string_view(";
    write_literal(out, file.key);
    out << ", " << file.key.size() << "), std::string_view(kBlob" << file.blob << ", "
        << blobs[file.blob].size() << "), " << file.bytes.size() << "},\n";
  }
  if (files.empty()) out << "    {},\n";
  out << "};\n\nconstexpr std::uint32_t kDisplacements[] = {";
  for (std::uint32_t d : hash.displacements) out << d << ", ";
  out << (hash.displacements.empty() ? "0" : "") << "};\nconstexpr std::uint32_t kSlots[] = {";
  for (std::uint32_t s : hash.slot_of) out << s << ", ";
  out << (hash.slot_of.empty() ? "0" : "") << "};\nconstexpr PolicyHash kGlobalHashes[] = {";
  for (const std::string& h : script_hashes) {
    out << "{PolicyHash::Kind::script, \"" << h << "\"}, ";
  }
  if (script_hashes.empty()) out << "{}";
  out << "};\n\n}  // namespace\n\n";
  if (!name_space.empty()) out << "namespace " << name_space << " {\n\n";
  out << "const ornifen::assets::AssetTable& " << name << "() {\n"
      << "  static constexpr ornifen::assets::AssetTable table{\n"
      << "      std::span<const AssetEntry>(kEntries, " << files.size() << "),\n"
      << "      " << hash.seed << "ULL,\n"
      << "      std::span<const std::uint32_t>(kDisplacements, " << hash.displacements.size()
      << "),\n"
      << "      std::span<const std::uint32_t>(kSlots, " << hash.slot_of.size() << "),\n"
      << "      std::span<const PolicyHash>(kGlobalHashes, " << script_hashes.size() << "),\n"
      << "      {}};\n  return table;\n}\n";
  if (!name_space.empty()) out << "\n}  // namespace " << name_space << "\n";

  const std::string text = out.str();
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) return fail("cannot write " + output.string());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: asset_store_gen <folder> <output.cpp> <qualified function name>\n";
    return 2;
  }
  std::vector<SourceFile> files;
  if (!read_folder(argv[1], files)) return 1;

  // Byte-identical files share one stored value; each distinct content is compressed once.
  std::map<std::string_view, std::size_t> blob_of_content;
  std::vector<std::string_view> contents;
  for (SourceFile& file : files) {
    auto [it, inserted] = blob_of_content.emplace(file.bytes, contents.size());
    if (inserted) contents.push_back(file.bytes);
    file.blob = it->second;
  }
  std::vector<std::string> blobs;
  if (!compress_all(contents, blobs)) return fail("cannot compress the page's files"), 1;

  std::vector<std::string> script_hashes;
  const auto shell = std::find_if(files.begin(), files.end(),
                                  [](const SourceFile& f) { return f.key == "/index.html"; });
  if (shell != files.end()) {
    for (const std::string& key : page_script_keys(shell->bytes)) {
      const auto script = std::find_if(files.begin(), files.end(),
                                       [&](const SourceFile& f) { return f.key == key; });
      if (script == files.end()) continue;
      const std::optional<std::string> hash = script_hash(script->bytes);
      if (!hash) return 1;
      if (std::find(script_hashes.begin(), script_hashes.end(), *hash) == script_hashes.end()) {
        script_hashes.push_back(*hash);
      }
    }
  }

  std::vector<std::string_view> keys;
  for (const SourceFile& file : files) keys.push_back(file.key);
  const auto hash = build_perfect_hash(keys);
  if (!hash) return fail("no perfect hash found"), 1;
  return write_table(argv[2], argv[3], files, blobs, *hash, script_hashes) ? 0 : 1;
}
