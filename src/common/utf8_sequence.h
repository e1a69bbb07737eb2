// The UTF-8 rule for one sequence: how long the well-formed sequence at a position is, or how
// much of it is ill-formed. Overlong forms, surrogates and code points above U+10FFFF are
// ill-formed. Used by the readers that replace or report ill-formed bytes (asset texts, table
// rows); the fast whole-text check is is_utf8 in json_text.h.
#pragma once

#include <cstddef>
#include <string_view>

namespace ornifen {

struct Utf8Sequence {
  std::size_t length = 0;        // of the well-formed sequence, or 0 when it is ill-formed
  std::size_t valid_prefix = 0;  // when ill-formed: the bytes before the first one that fails
                                 // (at least 1: the lead byte counts)
  bool cut_short = false;        // when ill-formed: the text ends inside the sequence
};

// The sequence that begins at `at` (< bytes.size()).
Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at);

}  // namespace ornifen
