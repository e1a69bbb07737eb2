// Growing a long reply text (a list of many records) in few, large steps. Each step moves
// what is written into fresh memory, and touching fresh pages for the first time costs more
// than writing them, so the fewer and larger the steps, the better; in large pages a
// megabyte costs a few faults instead of hundreds. Used by the commands under src/crud/models
// that write long replies record by record.
#pragma once

#include <cstddef>
#include <string>

namespace ornifen::models {

// Makes sure that `text` has room for at least `bytes` more.
void make_room(std::string& text, std::size_t bytes);

// Makes sure that `text` has room for at least 64 KB more; a record longer than the room
// left is still appended whole, by the string's own growth.
void make_room_for_a_record(std::string& text);

}  // namespace ornifen::models
