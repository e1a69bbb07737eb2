/*
 * Holds large reply bodies under random paths until the page fetches each one once or the host
 * forgets it; the one static instance serves every window.
 */
#include "host/reply_pickups.h"

#include <array>
#include <cstdint>
#include <random>

namespace ornifen::host {
namespace {

constexpr std::string_view kPickupFolder = "/.ornifen-reply/";

// 128 random bits as hex: a page of another origin cannot guess a path to read a reply from.
std::string fresh_name() {
  static std::random_device source;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name;
  // Four 32-bit draws, eight hex digits each, lowest nibble first, make a 32-character name.
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = source();
    for (int digit = 0; digit < 8; ++digit, bits >>= 4) name += kDigits[bits & 0xF];
  }
  return name;
}

}  // namespace

std::string ReplyPickups::deposit(Pickup pickup) {
  std::string path;
  do {
    path = std::string(kPickupFolder) + fresh_name();
  } while (pickups_.contains(path));
  pickups_.emplace(path, std::move(pickup));
  return path;
}

std::optional<Pickup> ReplyPickups::take(std::string_view path) {
  const auto found = pickups_.find(path);
  if (found == pickups_.end()) return std::nullopt;
  // The body is moved out before erase, which would destroy it.
  Pickup pickup = std::move(found->second);
  pickups_.erase(found);
  return pickup;
}

void ReplyPickups::forget(std::string_view path) {
  if (const auto found = pickups_.find(path); found != pickups_.end()) pickups_.erase(found);
}

ReplyPickups& reply_pickups() {
  static ReplyPickups pickups;
  return pickups;
}

}  // namespace ornifen::host
