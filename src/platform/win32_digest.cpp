// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <cstdio>
#include <limits>
#include <string>

#include "platform/digest.h"

namespace ornifen::platform {
namespace {

Error failure(std::string_view name, NTSTATUS status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  return Error{std::string(name) + " failed: status " + code};
}

// mingw-w64's bcrypt.h has no algorithm pseudo-handles, so each digest opens its provider;
// only build-time and test work asks for digests.
template <class Digest>
Result<Digest> digest_with(LPCWSTR algorithm, std::string_view name, std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<ULONG>::max()) {
    return Error{std::string(name) + " failed: more than 4 GiB of input"};
  }
  BCRYPT_ALG_HANDLE provider = nullptr;
  NTSTATUS status = ::BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0);
  if (!BCRYPT_SUCCESS(status)) return failure(name, status);
  Digest digest{};
  // BCryptHash only reads its input (its parameter is not const), and is given a real
  // address even for no bytes.
  UCHAR nothing = 0;
  PUCHAR input =
      bytes.empty() ? &nothing : reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
  status = ::BCryptHash(provider, nullptr, 0, input, static_cast<ULONG>(bytes.size()),
                        digest.data(), static_cast<ULONG>(digest.size()));
  ::BCryptCloseAlgorithmProvider(provider, 0);
  if (!BCRYPT_SUCCESS(status)) return failure(name, status);
  return digest;
}

}  // namespace

Result<Sha256Digest> sha256(std::string_view bytes) {
  return digest_with<Sha256Digest>(BCRYPT_SHA256_ALGORITHM, "SHA-256", bytes);
}

Result<Sha384Digest> sha384(std::string_view bytes) {
  return digest_with<Sha384Digest>(BCRYPT_SHA384_ALGORITHM, "SHA-384", bytes);
}

}  // namespace ornifen::platform
