// Growing a long text (a reply of many records) in few, large steps. Each step moves what is
// written into fresh memory, and touching fresh pages for the first time costs more than
// writing them, so the fewer and larger the steps, the better. Used by the commands that
// write long replies record by record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace ornifen {

inline constexpr std::size_t text_growth_room = 64 * 1024;
inline constexpr std::size_t text_growth_factor = 4;

// Makes sure that `text` has room for at least text_growth_room more bytes; a record longer
// than that is still appended whole, by the string's own growth.
inline void make_room_for_a_record(std::string& text) {
  if (text.capacity() - text.size() >= text_growth_room) return;
  text.reserve(std::max(text.capacity() * text_growth_factor, text.size() + text_growth_room));
}

}  // namespace ornifen
