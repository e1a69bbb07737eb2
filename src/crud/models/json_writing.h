// Writing records as compact JSON text: members in declaration order, no white space, and
// strings with exactly the escapes \" \\ \b \t \n \f \r and \u00xx (lowercase) for the
// other characters below U+0020; everything else, non-ASCII included, stays as it is.
// Used by the record modules under src/crud/models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ornifen::models {

void append_json_string(std::string& out, std::string_view text);

// Writes one JSON object member by member; `finish` closes it.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : out_(out) { out_ += '{'; }

  void integer(std::string_view name, std::int64_t value);
  void optional_integer(std::string_view name, const std::optional<std::int32_t>& value);
  void boolean(std::string_view name, bool value);
  void text(std::string_view name, std::string_view value);
  void optional_text(std::string_view name, const std::optional<std::string>& value);
  // Writes the member's name; the caller appends the value to the same output.
  std::string& member(std::string_view name);

  void finish() { out_ += '}'; }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace ornifen::models
