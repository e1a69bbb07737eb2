/*
 * Numbers each list-shaped reply and remembers only the digests of the last few lists. When the
 * page holds one of those, the new list is sent as runs of positions in the held list plus the
 * records it lacks. hand_over splits the text with list_records and digests each record. It
 * registers the new list under the mutex, then compares against the held list outside the lock,
 * since kept lists are immutable shared pointers. Any doubt about a changed record (too many
 * changed bytes, a nested value, bad UTF-8 or invalid JSON) sends the whole text under the new
 * number.
 */
#include "host/list_hand_over.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "bridge/call_json.h"
#include "common/json_text.h"

namespace ornifen::host {
namespace {

constexpr std::string_view kListStart = "[{\"id\":";
constexpr std::string_view kRecordStart = "{\"id\":";
// Inside a JSON string every quote is escaped, so this stands only between two objects.
constexpr std::string_view kRecordBoundary = "},{\"id\":";

// A list sent as parts is worth it only while its changed records are a small share of it.
constexpr std::size_t kMostChangedShare = 2;

// `by` must lie between 1 and 63; the callers here pass 27, 31 or 33.
std::uint64_t rotate(std::uint64_t value, int by) { return (value << by) | (value >> (64 - by)); }

std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  value *= 0xc4ceb9fe1a85ec53ULL;
  value ^= value >> 33;
  return value;
}

// memcpy reads eight bytes at any alignment without breaking aliasing rules.
std::uint64_t word_at(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// MurmurHash3's 128-bit form (x64): fast over long texts, and well spread in both halves.
std::array<std::uint64_t, 2> hash128(std::string_view text) {
  constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
  constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Whole 16-byte blocks feed h1 and h2. A 37-byte record, for example, is two blocks and a 5-byte
  // tail.
  const std::size_t blocks = text.size() / 16;
  std::uint64_t h1 = 0x9e3779b97f4a7c15ULL;
  std::uint64_t h2 = 0x9e3779b97f4a7c15ULL;
  for (std::size_t block = 0; block < blocks; ++block) {
    std::uint64_t k1 = word_at(bytes + block * 16);
    std::uint64_t k2 = word_at(bytes + block * 16 + 8);
    k1 *= c1;
    k1 = rotate(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = rotate(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= c2;
    k2 = rotate(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = rotate(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  const unsigned char* tail = bytes + blocks * 16;
  const std::size_t rest = text.size() % 16;
  std::uint64_t k1 = 0;
  std::uint64_t k2 = 0;
  // Tail bytes from index 8 go into k2 and the first eight into k1, with the earliest byte lowest;
  // a 5-byte tail fills only k1.
  for (std::size_t i = rest; i > 8; --i) k2 = (k2 << 8) | tail[i - 1];
  for (std::size_t i = rest < 8 ? rest : 8; i > 0; --i) k1 = (k1 << 8) | tail[i - 1];
  if (rest > 8) {
    k2 *= c2;
    k2 = rotate(k2, 33);
    k2 *= c1;
    h2 ^= k2;
  }
  if (rest > 0) {
    k1 *= c1;
    k1 = rotate(k1, 31);
    k1 *= c2;
    h1 ^= k1;
  }
  // Mixing in the length sets apart texts that differ only by trailing zero bytes, which add
  // nothing to k1 or k2.
  h1 ^= text.size();
  h2 ^= text.size();
  h1 += h2;
  h2 += h1;
  h1 = mix(h1);
  h2 = mix(h2);
  h1 += h2;
  h2 += h1;
  return {h1, h2};
}

struct DigestHash {
  std::size_t operator()(const RecordDigest& digest) const {
    // Only the first half picks the bucket; equality still compares the length and both halves.
    return static_cast<std::size_t>(digest.hash[0]);
  }
};

// The position of the quote that ends the string whose content starts at `at`, or npos.
std::size_t string_end(std::string_view text, std::size_t at) {
  // A quote after an odd count of backslashes is escaped, so the search resumes past it. In a\"b",
  // the first quote has one backslash and is skipped; the next ends the string.
  for (;;) {
    const void* found = std::memchr(text.data() + at, '"', text.size() - at);
    if (found == nullptr) return std::string_view::npos;
    const std::size_t quote = static_cast<const char*>(found) - text.data();
    std::size_t backslashes = 0;
    while (quote - backslashes > at && text[quote - backslashes - 1] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote;
    at = quote + 1;
  }
}

}  // namespace

RecordDigest digest_of(std::string_view record) { return {record.size(), hash128(record)}; }

std::optional<std::vector<std::string_view>> list_records(std::string_view text) {
  // The text must open with [{"id": and close with }]. "[]", or a list whose first record does not
  // start with id, goes whole.
  if (!text.starts_with(kListStart) || !text.ends_with("}]")) return std::nullopt;
  std::vector<std::string_view> records;
  const std::size_t last = text.size() - 1;
  // Splits after "[" at each "},{"id":", keeping the brace with the record before it.
  // [{"id":1},{"id":2}] yields {"id":1} and {"id":2}; the last record stops before "]".
  std::size_t at = 1;
  while (at < last) {
    const std::size_t boundary = text.find(kRecordBoundary, at);
    const std::size_t end = boundary == std::string_view::npos ? last : boundary + 1;
    records.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return records;
}

bool is_flat_record(std::string_view record) {
  if (!record.starts_with(kRecordStart) || !record.ends_with('}')) return false;
  const std::size_t last = record.size() - 1;
  std::size_t at = 1;
  // Skips over strings and looks for structural characters. A brace or bracket before the closing
  // one means a nested value, and a string that runs into the last brace is malformed.
  while (at < last) {
    const std::size_t next = record.find_first_of("\"{}[]", at);
    if (next >= last) return true;
    if (record[next] != '"') return false;
    const std::size_t end = string_end(record, next + 1);
    if (end == std::string_view::npos || end >= last) return false;
    at = end + 1;
  }
  return true;
}

ListReply ListHandOvers::hand_over(std::uint64_t held, bridge::ReplyValue value) {
  if (!value.is_text()) return {std::move(value), std::nullopt};
  const std::string_view text = value.bytes();
  std::optional<std::vector<std::string_view>> records = list_records(text);
  if (!records) return {std::move(value), std::nullopt};

  // Digests are computed before the lock, so only numbering and the kept-list update are
  // serialised.
  auto fresh = std::make_shared<KeptList>();
  fresh->digests.reserve(records->size());
  for (const std::string_view record : *records) fresh->digests.push_back(digest_of(record));

  std::shared_ptr<const KeptList> base;
  {
    const std::lock_guard lock(mutex_);
    // Numbers start at 1 and only grow, so 0, the page's number for none, never matches a kept
    // list.
    fresh->number = ++last_number_;
    for (const auto& kept : kept_) {
      if (kept->number == held) base = kept;
    }
    kept_.push_back(fresh);
    // Only the last kKeptLists (3) survive; a page holding an older number gets the whole list.
    if (kept_.size() > kKeptLists) kept_.pop_front();
  }
  ListTag tag{fresh->number, records->size(), std::nullopt};
  const auto whole = [&] { return ListReply{std::move(value), tag}; };
  if (!base) return whole();

  // try_emplace keeps the first position of duplicate records, so a repeated record maps to its
  // earliest place.
  std::unordered_map<RecordDigest, std::uint64_t, DigestHash> position_of;
  position_of.reserve(base->digests.size());
  for (std::uint64_t index = 0; index < base->digests.size(); ++index) {
    position_of.try_emplace(base->digests[index], index);
  }

  // [[from, count] | record, ...]: runs of the held list's records, and the records it lacks.
  std::string parts = "[";
  std::size_t changed_bytes = 0;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> run;
  const auto end_run = [&] {
    if (!run) return;
    if (parts.size() > 1) parts += ',';
    parts += '[' + std::to_string(run->first) + ',' + std::to_string(run->second) + ']';
    run.reset();
  };
  for (std::size_t index = 0; index < records->size(); ++index) {
    const auto found = position_of.find(fresh->digests[index]);
    if (found != position_of.end()) {
      // A record extends the run only when it is the held record right after the run. Matches at
      // held positions 4, 5, 6, 2 give [4,3] then [2,1].
      if (run && run->first + run->second == found->second) {
        ++run->second;
      } else {
        end_run();
        run.emplace(found->second, 1);
      }
      continue;
    }
    end_run();
    const std::string_view record = (*records)[index];
    // Only records sent in full count. Once they pass half the whole text (over 500 bytes of a
    // 1000-byte list), the list goes whole.
    changed_bytes += record.size();
    // A record goes into the parts as the JSON it is; one the page could read otherwise than
    // in the whole text leaves the list to go whole.
    if (changed_bytes > text.size() / kMostChangedShare || !is_flat_record(record) ||
        !is_utf8(record) || !bridge::Json::accept(record)) {
      return whole();
    }
    if (parts.size() > 1) parts += ',';
    parts += record;
  }
  end_run();
  parts += ']';
  // list_of tells the page the body is parts against its held list; a whole reply leaves it empty.
  tag.list_of = held;
  return {bridge::ReplyValue::json_text(std::move(parts)), tag};
}

std::optional<std::uint64_t> list_number(double value) {
  // Below 2^53 every whole number is exact in a double.
  constexpr double kLargest = 9007199254740991.0;
  // Rejects negatives and NaN (every comparison with NaN fails), values past 2^53 - 1, and
  // fractions such as 2.5, whose round trip through uint64 changes them.
  if (!(value >= 0 && value <= kLargest) ||
      value != static_cast<double>(static_cast<std::uint64_t>(value))) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(value);
}

ListReply as_asked(ListHandOvers& lists, std::optional<std::uint64_t> held, bool ok,
                   bridge::ReplyValue value) {
  // A failed call, or one not asked as a list, goes untouched and unnumbered, so errors never add
  // a kept list.
  if (!held || !ok) return {std::move(value), std::nullopt};
  return lists.hand_over(*held, std::move(value));
}

}  // namespace ornifen::host
