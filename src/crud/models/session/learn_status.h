// A card's learn status: five named steps, each with a weight (a number of runs) that the
// run selection adds to a card's session count. Cards carry the status as its name text;
// learn_status_parse turns the text back into a status. Used by the session commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.h"

namespace ornifen::models {

enum class LearnStatus : std::int32_t {
  NotStarted = 0,
  LowConfidence = 1,
  MediumConfidence = 2,
  HighConfidence = 3,
  Learned = 4,
};

// The failure text of learn_status_parse for a text that names no status.
inline constexpr std::string_view learn_status_variant_not_found = "VariantNotFound";

// The status whose name equals `text` byte for byte (case-sensitive, no trimming), or the
// failure "VariantNotFound".
Result<LearnStatus> learn_status_parse(std::string_view text);

// "NotStarted", "LowConfidence", "MediumConfidence", "HighConfidence", "Learned".
std::string_view learn_status_name(LearnStatus status);

// 0 to 4, in the order above.
constexpr std::int32_t learn_status_weight(LearnStatus status) {
  return static_cast<std::int32_t>(status);
}

}  // namespace ornifen::models
