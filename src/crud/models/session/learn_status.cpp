/*
 * Maps each LearnStatus to its text name and back through a single table of five pairs.
 */
#include "crud/models/session/learn_status.h"

#include <array>
#include <utility>

namespace ornifen::models {
namespace {

constexpr std::array<std::pair<std::string_view, LearnStatus>, 5> statuses = {{
    {"NotStarted", LearnStatus::NotStarted},
    {"LowConfidence", LearnStatus::LowConfidence},
    {"MediumConfidence", LearnStatus::MediumConfidence},
    {"HighConfidence", LearnStatus::HighConfidence},
    {"Learned", LearnStatus::Learned},
}};

}  // namespace

// Matching is exact and case-sensitive; any other text fails with the
// learn_status_variant_not_found message.
Result<LearnStatus> learn_status_parse(std::string_view text) {
  for (const auto& [name, status] : statuses) {
    if (name == text) return status;
  }
  return Error{std::string(learn_status_variant_not_found)};
}

// Returns an empty view for a value that is not in the table.
std::string_view learn_status_name(LearnStatus status) {
  for (const auto& [name, value] : statuses) {
    if (value == status) return name;
  }
  return {};
}

}  // namespace ornifen::models
