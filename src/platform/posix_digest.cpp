/*
 * Computes SHA-256 and SHA-384 digests of a byte string with OpenSSL's one-shot EVP_Digest. Both
 * public functions share one template that fills a fixed-size digest array and turns any failure
 * into an Error naming the algorithm.
 */
#include <openssl/evp.h>

#include "platform/digest.h"

namespace ornifen::platform {
namespace {

template <class Digest>
Result<Digest> digest_with(const EVP_MD* kind, std::string_view name, std::string_view bytes) {
  Digest digest{};
  unsigned int size = 0;
  // A reported length other than the array's size also counts as failure, so a returned digest is
  // never partly filled.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, kind, nullptr) != 1 ||
      size != digest.size()) {
    return Error{std::string(name) + " failed"};
  }
  return digest;
}

}  // namespace

Result<Sha256Digest> sha256(std::string_view bytes) {
  return digest_with<Sha256Digest>(EVP_sha256(), "SHA-256", bytes);
}

Result<Sha384Digest> sha384(std::string_view bytes) {
  return digest_with<Sha384Digest>(EVP_sha384(), "SHA-384", bytes);
}

}  // namespace ornifen::platform
