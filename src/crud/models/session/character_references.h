// Turns the character references and the NUL character of Markdown text into UTF-8, for the
// code-block walkers of the card extraction only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ornifen::models {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Appends `code_point` as UTF-8; NUL, surrogates and values past U+10FFFF become U+FFFD.
void append_utf8(std::string& out, std::uint32_t code_point);

// Appends what a reference such as "&#116;", "&#x74;" or "&amp;" stands for. Decimal and
// hexadecimal references become their character; named ones stay as written (none of them
// stands for a plain ASCII letter, so they never make an info string "toml").
void append_character_reference(std::string& out, std::string_view reference);

}  // namespace ornifen::models
