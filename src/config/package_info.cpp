/*
 * Parses Semantic Version texts and builds the package information from the compiled-in
 * configuration. parse_semantic_version removes the build part after '+' first, then the
 * pre-release part after '-', and then reads exactly three dot-separated numbers, with read_number
 * and valid_identifiers checking the pieces. package_info builds its result once from app_config
 * and aborts if the configured version does not parse.
 */
#include "config/package_info.h"

#include <charconv>
#include <cstdlib>

#include "config/app_config.h"

namespace ornifen::config {
namespace {

// A numeric identifier: digits without a leading zero (except "0" itself).
std::optional<std::uint64_t> read_number(std::string_view text) {
  // Rejects "" and "01" but accepts "0"; from_chars would accept a leading zero, so it is checked
  // here.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Fails on a value that overflows 64 bits and on any trailing character: for "1a", from_chars
  // stops at 'a'.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric pre-release identifiers have no
// leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // With no dot, substr to npos takes the rest of the text; an empty part, as in "a..b" or after
    // a trailing dot, fails on the next line.
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty()) return false;
    bool all_digits = true;
    for (char c : part) {
      bool digit = c >= '0' && c <= '9';
      bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!digit && !letter) return false;
      all_digits = all_digits && digit;
    }
    // The pre-release "alpha.01" fails here, while the build "001" passes because the build check
    // passes false.
    if (numeric_without_leading_zero && all_digits && part.size() > 1 && part.front() == '0') {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

PackageInfo build_package_info() {
  const AppConfig& config = app_config();
  PackageInfo info;
  info.name = config.product_name;
  auto version = parse_semantic_version(config.app_version);
  // The version is a constant of the program; a malformed one is a build mistake.
  if (!version) std::abort();
  info.version = *version;
  info.internal_name = config.product_name;
  info.authors = "The ornifen developers";
  info.description = "Study from your own notes with flash cards";
  return info;
}

}  // namespace

std::string SemanticVersion::text() const {
  std::string out =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre_release.empty()) out += '-' + pre_release;
  if (!build.empty()) out += '+' + build;
  return out;
}

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // The '+' is split off first, so a '-' inside the build part, as in "1.0.0+build-7", stays in
  // the build.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre_release, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = read_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return version;
}

const PackageInfo& package_info() {
  static const PackageInfo info = build_package_info();
  return info;
}

}  // namespace ornifen::config
