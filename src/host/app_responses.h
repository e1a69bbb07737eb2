// The answer to a request of the page for an address of the application's own origin: a
// reply body waiting as a pickup (fetched once, never cached), or else a file of the asset
// store with its status and content type, or the not-found answer (see
// assets/asset_resolver.h). Portable; main thread. The backends hand the body to their engine
// without copying it and keep the response alive until the engine lets go of it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "assets/asset_resolver.h"
#include "assets/asset_store.h"
#include "host/reply_pickups.h"

namespace ornifen::host {

class AppResponse {
 public:
  explicit AppResponse(assets::AssetReply asset);
  explicit AppResponse(Pickup pickup);
  // Once a pickup's body is gone, the memory its making took is handed back to the system:
  // the program is idle again then.
  ~AppResponse();
  AppResponse(const AppResponse&) = delete;
  AppResponse& operator=(const AppResponse&) = delete;

  int status() const { return status_; }
  const std::string& content_type() const { return content_type_; }
  // A pickup is read once: no cache may keep a copy.
  bool no_store() const { return std::holds_alternative<Pickup>(source_); }
  std::string_view body() const;

 private:
  int status_;
  std::string content_type_;
  std::variant<assets::AssetReply, Pickup> source_;
};

// Answers `uri`, a full address of the app origin (its scheme and host are not looked at).
std::unique_ptr<AppResponse> answer_app_request(const assets::AssetStore& store,
                                                ReplyPickups& pickups, std::string_view uri);

}  // namespace ornifen::host
