// No watch on Windows. SQLite opens the database file and its write-ahead log there without
// sharing them for deletion, so that while the program has them open neither can be deleted or
// renamed, nor a folder above them renamed; the look before a write finds nothing moved on a
// disk that holds to that, and stays the judge on one that does not.
#include "platform/path_watch.h"

namespace ornifen::platform {

struct PathWatch::State {};

PathWatch::PathWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
PathWatch::~PathWatch() = default;

std::unique_ptr<PathWatch> PathWatch::start(const std::filesystem::path&,
                                            std::span<const std::string_view>) {
  return nullptr;
}

bool PathWatch::may_have_changed() { return true; }

}  // namespace ornifen::platform
