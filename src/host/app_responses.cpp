/*
 * Builds the answer to an app-origin request. The request's path is first offered to the pickups,
 * which yield a waiting body at most once, and is otherwise resolved against the asset store. The
 * response keeps its source in a variant and serves the body in place from it.
 */
#include "host/app_responses.h"

#include <optional>
#include <utility>

#include "platform/free_memory.h"

namespace ornifen::host {

AppResponse::AppResponse(assets::AssetReply asset)
    : status_(asset.status), content_type_(asset.content_type()), source_(std::move(asset)) {}

AppResponse::AppResponse(Pickup pickup)
    : status_(200), content_type_(pickup.content_type), source_(std::move(pickup)) {}

AppResponse::~AppResponse() {
  if (!no_store()) return;
  // Replacing the variant destroys the pickup's body before the memory is handed back to the
  // system; an asset response skips both steps.
  source_ = assets::AssetReply{};
  platform::return_free_memory();
}

std::string_view AppResponse::body() const {
  if (const auto* pickup = std::get_if<Pickup>(&source_)) return pickup->body;
  const auto& bytes = std::get<assets::AssetReply>(source_).body;
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::unique_ptr<AppResponse> answer_app_request(const assets::AssetStore& store,
                                                ReplyPickups& pickups, std::string_view uri) {
  const std::string path = assets::request_path_of_uri(uri);
  if (std::optional<Pickup> pickup = pickups.take(path)) {
    return std::make_unique<AppResponse>(std::move(*pickup));
  }
  return std::make_unique<AppResponse>(assets::resolve_asset_request(store, path));
}

}  // namespace ornifen::host
