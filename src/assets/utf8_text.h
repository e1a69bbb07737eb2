// Byte texts made valid UTF-8: every ill-formed sequence becomes one U+FFFD per maximal
// ill-formed subpart, as browsers and most toolkits do. Internal to the asset module.
#pragma once

#include <string>
#include <string_view>

namespace ornifen::assets {

std::string to_utf8_lossy(std::string_view bytes);

}  // namespace ornifen::assets
