/*
 * Copies each well-formed UTF-8 sequence unchanged and writes one U+FFFD per ill-formed one,
 * advancing past its valid prefix. The output is reserved at the input's size, which is exact when
 * the input is already valid.
 */
#include "assets/utf8_text.h"

#include "common/utf8_sequence.h"

namespace ornifen::assets {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string to_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Sequence sequence = utf8_sequence_at(bytes, at);
    if (sequence.length == 0) {
      text += kReplacement;
      at += sequence.valid_prefix;
    } else {
      text.append(bytes.substr(at, sequence.length));
      at += sequence.length;
    }
  }
  return text;
}

}  // namespace ornifen::assets
