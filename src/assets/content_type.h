// The media type of a reply: from the bytes when they identify themselves (images, fonts,
// HTML and the like), otherwise from the file name's extension. Internal to the asset module.
#pragma once

#include <optional>
#include <string_view>

namespace ornifen::assets {

// The type the bytes announce themselves as, or nothing for text without a signature.
std::optional<std::string_view> sniff_media_type(std::string_view bytes);

// The type of a file name's extension (letter case ignored), or nothing when unknown.
std::optional<std::string_view> media_type_of_extension(std::string_view path);

}  // namespace ornifen::assets
