// The asset tables generated for the tests from tests/assets/fixture and from the folder
// that builds without a page embed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_store.h"

namespace ornifen::assets::testing {

const AssetTable& fixture_table();
const AssetTable& no_page_table();

inline std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace ornifen::assets::testing
