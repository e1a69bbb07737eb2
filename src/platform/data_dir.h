// The application's data folder: the user's roaming application-data folder joined with the
// application identifier. Used by the database set-up (through the host's path resolver).
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace ornifen::platform {

// The user's roaming application-data folder. On Linux the XDG data home stands in for it:
// $XDG_DATA_HOME when set and absolute, else $HOME/.local/share. Fails with a reason when
// neither can be had.
Result<std::filesystem::path> roaming_data_dir();

// roaming_data_dir() joined with `bundle_identifier`.
Result<std::filesystem::path> app_data_dir(std::string_view bundle_identifier);

}  // namespace ornifen::platform
