// Tells cheaply whether the file that a path names may have been deleted, renamed or replaced:
// a watch on the folder entries the path is looked up through, the file's own and those of its
// companions beside it (its write-ahead log). The database module asks it before every write, so
// that it looks at the file itself only after something changed. The watch only ever errs
// towards "may have changed".
// Any thread, one call at a time (the caller serialises them).
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace ornifen::platform {

class PathWatch {
 public:
  struct State;
  explicit PathWatch(std::unique_ptr<State> state);
  PathWatch(const PathWatch&) = delete;
  PathWatch& operator=(const PathWatch&) = delete;
  ~PathWatch();

  // Starts watching `file` and the files named `file` followed by each of `suffixes`. Nothing
  // when this system cannot tell soundly: no facility for it, a folder on the way that cannot
  // be watched, or a file system that other machines may change unseen (network and user-space
  // file systems). The caller then looks at the file every time.
  static std::unique_ptr<PathWatch> start(const std::filesystem::path& file,
                                          std::span<const std::string_view> suffixes);

  // Whether anything watched may have changed since the previous call (or the start); one
  // look that does not wait. Once a folder above the file changed, or news of changes was
  // lost, the watch no longer knows what the path passes through, and every later call
  // answers true.
  bool may_have_changed();

 private:
  std::unique_ptr<State> state_;
};

}  // namespace ornifen::platform
