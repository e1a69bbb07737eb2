#include "crud/models/text_growth.h"

#include <algorithm>
#include <cstddef>

#include "platform/large_pages.h"

namespace ornifen::models {
namespace {

constexpr std::size_t room = 64 * 1024;
constexpr std::size_t growth = 4;
// From a megabyte on, the buffers are in large pages but for their first and last bytes up to
// the page edges, which are touched in small pages: each step costs those again, so the step
// past a megabyte goes straight to sixteen times the size (a 10,000-note list: 1 MB to 16 MB,
// about 500 faults fewer than through 4 MB). What is reserved and never written is never
// touched, so it takes no resident memory.
constexpr std::size_t large_text = 1024 * 1024;
constexpr std::size_t large_growth = 16;

}  // namespace

void make_room(std::string& text, std::size_t bytes) {
  if (text.capacity() - text.size() >= bytes) return;
  // The larger buffer is advised before the text moves in, so that the move lands in large
  // pages too.
  std::string larger;
  const std::size_t factor = text.capacity() >= large_text ? large_growth : growth;
  larger.reserve(std::max(text.capacity() * factor, text.size() + bytes));
  platform::prefer_large_pages(larger.data(), larger.capacity());
  larger += text;
  text.swap(larger);
}

void make_room_for_a_record(std::string& text) { make_room(text, room); }

}  // namespace ornifen::models
