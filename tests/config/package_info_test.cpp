/*
 * Checks that parse_semantic_version accepts major.minor.patch texts with optional pre-release and
 * build parts and refuses malformed ones, and that text() writes an accepted version back as its
 * input. It then checks that package_info carries the product's name, internal name, and a version
 * equal to the configured app version.
 */
#include "config/package_info.h"

#include <gtest/gtest.h>

#include "config/app_config.h"

namespace ornifen::config {
namespace {

TEST(SemanticVersion, ReadsValidTextsAndRefusesOthers) {
  struct Case {
    const char* text;
    std::optional<SemanticVersion> expected;
  };
  const Case cases[] = {
      {"0.0.1", SemanticVersion{0, 0, 1, "", ""}},
      {"10.20.30", SemanticVersion{10, 20, 30, "", ""}},
      {"1.0.0-alpha.1+build.5", SemanticVersion{1, 0, 0, "alpha.1", "build.5"}},
      {"1.0.0-x-y-z.0", SemanticVersion{1, 0, 0, "x-y-z.0", ""}},
      {"1.0.0+001", SemanticVersion{1, 0, 0, "", "001"}},
      {"1.0", std::nullopt},
      {"1.0.0.0", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.0.0-01", std::nullopt},
      {"1.0.0-", std::nullopt},
      {"1.0.0+", std::nullopt},
      {"1.0.0-a..b", std::nullopt},
      {"1.0.x", std::nullopt},
      {"", std::nullopt},
      {"v1.0.0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_semantic_version(c.text), c.expected) << c.text;
    // Only accepted cases are written back, and each must round-trip exactly: "1.0.0+001" keeps
    // the leading zeros of its build part, while the pre-release "-01" is refused.
    if (c.expected) {
      EXPECT_EQ(c.expected->text(), c.text);
    }
  }
}

TEST(PackageInfo, CarriesTheProductNameAndVersion) {
  EXPECT_EQ(package_info().name, "ornifen");
  EXPECT_EQ(package_info().internal_name, "ornifen");
  EXPECT_EQ(package_info().version.text(), app_config().app_version);
  EXPECT_EQ(package_info().version, (SemanticVersion{0, 0, 1, "", ""}));
}

}  // namespace
}  // namespace ornifen::config
