// Base64 text of bytes (the standard alphabet, padded with "="), as the page's
// content-security hashes write a digest. Used by the asset table's generator and the tests;
// safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ornifen {

std::string base64(std::span<const std::uint8_t> bytes);

}  // namespace ornifen
