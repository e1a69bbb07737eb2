// SHA-256 and SHA-384 digests of bytes in memory, from the system's own cryptography
// (libcrypto on Linux, CNG on Windows). Used by the asset table's generator for the page's
// content-security hashes and by the tests; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/result.h"

namespace ornifen::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;
using Sha384Digest = std::array<std::uint8_t, 48>;

Result<Sha256Digest> sha256(std::string_view bytes);
Result<Sha384Digest> sha384(std::string_view bytes);

}  // namespace ornifen::platform
