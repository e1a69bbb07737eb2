#include "crud/models/text_growth.h"

#include <algorithm>
#include <cstddef>

#include "platform/large_pages.h"

namespace ornifen::models {
namespace {

constexpr std::size_t room = 64 * 1024;
constexpr std::size_t growth = 4;

}  // namespace

void make_room(std::string& text, std::size_t bytes) {
  if (text.capacity() - text.size() >= bytes) return;
  // The larger buffer is advised before the text moves in, so that the move lands in large
  // pages too.
  std::string larger;
  larger.reserve(std::max(text.capacity() * growth, text.size() + bytes));
  platform::prefer_large_pages(larger.data(), larger.capacity());
  larger += text;
  text.swap(larger);
}

void make_room_for_a_record(std::string& text) { make_room(text, room); }

}  // namespace ornifen::models
