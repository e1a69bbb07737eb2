// What the host reports as the application's name and version. Built once from the
// compiled-in configuration when the start-up assembles the application's context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ornifen::config {

// A Semantic Version: MAJOR.MINOR.PATCH with optional pre-release and build texts.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  std::string text() const;
  bool operator==(const SemanticVersion&) const = default;
};

// Reads a Semantic Version text; nothing when the text is not one.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string internal_name;
  std::string authors;
  std::string description;
};

const PackageInfo& package_info();

}  // namespace ornifen::config
