// Large reply bodies waiting for the page to fetch them from the application's own origin.
// A body handed to the page as a script value is copied into the web view's script engine in
// this process and held there until the engine lets go of it, seconds later; fetched over the
// app scheme it is streamed to the page and its memory is free as soon as the page has read it.
// Used by the window host (webkit_window.cpp) only, on the main thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ornifen::host {

// Replies of at least this many bytes go to the page by way of a pickup.
inline constexpr std::size_t kPickupReplySize = std::size_t{1} << 20;

struct Pickup {
  std::string body;
  std::string content_type;
};

class ReplyPickups {
 public:
  // Keeps `pickup` under a new, unguessable path of the app origin, and returns that path.
  std::string deposit(Pickup pickup);
  // The pickup kept under `path`, which is forgotten then: each body is fetched once.
  std::optional<Pickup> take(std::string_view path);
  // Drops the body under `path` if it is still kept (the page never came for it).
  void forget(std::string_view path);

 private:
  std::map<std::string, Pickup, std::less<>> pickups_;
};

// The process's pickups: one app scheme serves every window.
ReplyPickups& reply_pickups();

}  // namespace ornifen::host
