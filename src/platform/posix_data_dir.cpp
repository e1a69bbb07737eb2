/*
 * Resolves the data folder from environment variables, accepting each only when it is set,
 * non-empty and absolute, and appends the bundle identifier to it.
 */
#include <cstdlib>

#include "platform/data_dir.h"

namespace ornifen::platform {
namespace {

// An environment variable that names an absolute path, or an empty path.
std::filesystem::path absolute_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // A relative value such as "data" is treated as unset, so the next source is tried.
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

Result<std::filesystem::path> roaming_data_dir() {
  if (auto data_home = absolute_from_environment("XDG_DATA_HOME"); !data_home.empty()) {
    return data_home;
  }
  if (auto home = absolute_from_environment("HOME"); !home.empty()) {
    return home / ".local" / "share";
  }
  return Error{"neither XDG_DATA_HOME nor HOME names an absolute folder"};
}

Result<std::filesystem::path> app_data_dir(std::string_view bundle_identifier) {
  auto folder = roaming_data_dir();
  // The error is passed through unchanged, with no identifier appended.
  if (!folder) return folder;
  return *folder / std::filesystem::path(std::string(bundle_identifier));
}

}  // namespace ornifen::platform
