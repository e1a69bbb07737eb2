// The watch is an inotify instance with one watch on each folder that the path is looked up
// through, symbolic links followed as the kernel follows them. A change to any entry on the
// way (a folder renamed, a link pointed elsewhere) is told by the folder that holds the entry:
// the kernel queues the event inside the call that made the change, so a change that another
// process has finished is in the queue before it can tell anyone, and the next look finds it.
// Not told: a file system mounted over a folder on the way after the watch began (no event
// comes of a mount).
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "platform/path_watch.h"

namespace ornifen::platform {
namespace {

// File systems that only this machine's kernel changes, so that the watch hears of every change:
// local disks and memory. On the others (NFS, SMB, FUSE, overlays over folders that can be
// changed beneath them) another machine or layer may change a file unseen.
constexpr std::uint32_t kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0xF2F52010,  // F2FS
    0x2FC12FC1,  // ZFS
    0xCA451A4E,  // bcachefs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0x4D44,      // FAT
    0x2011BAB0,  // exFAT
};

// What moves an entry of a watched folder, or the folder itself.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// After which the watch no longer knows what it watches.
constexpr std::uint32_t kWatchLost =
    IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF;

// As the kernel's own limit on links followed in one look-up.
constexpr int kMostLinksFollowed = 40;

bool on_local_file_system(const std::string& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return false;
  const auto type = static_cast<std::uint32_t>(info.f_type);
  return std::ranges::find(kLocalFileSystems, type) != std::end(kLocalFileSystems);
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + '/' + name;
}

std::string parent_of(const std::string& folder) {
  const auto slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
}

std::string link_target(const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t size = ::readlink(link.c_str(), target.data(), target.size());
    if (size < 0) return {};
    if (static_cast<std::size_t>(size) < target.size()) {
      target.resize(static_cast<std::size_t>(size));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

struct PathWatch::State {
  // An entry that the path is looked up through: `name` in the folder of `watch`.
  struct Entry {
    int watch;
    std::string name;
    bool beside_file;  // the file's own entry or a companion's, in the file's folder
  };
  int descriptor = -1;
  std::vector<Entry> entries;
  bool lost = false;

  ~State() {
    if (descriptor >= 0) ::close(descriptor);
  }

  bool watch_entry(const std::string& folder, std::string name, bool beside_file) {
    if (!on_local_file_system(folder)) return false;
    const int watch = ::inotify_add_watch(descriptor, folder.c_str(), kFolderEvents);
    if (watch < 0) return false;
    entries.push_back({watch, std::move(name), beside_file});
    return true;
  }

  // Returns whether `event` tells of a change to the file or a companion; marks the watch
  // lost when it tells of one above them.
  bool read_event(const inotify_event& event) {
    if ((event.mask & kWatchLost) != 0) {
      lost = true;
      return false;
    }
    if (event.len == 0) return false;
    const std::string_view name(event.name);
    for (const Entry& entry : entries) {
      if (entry.watch != event.wd || entry.name != name) continue;
      if (!entry.beside_file) lost = true;
      return entry.beside_file;
    }
    return false;  // another entry of a watched folder
  }
};

PathWatch::PathWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
PathWatch::~PathWatch() = default;

std::unique_ptr<PathWatch> PathWatch::start(const std::filesystem::path& file,
                                            std::span<const std::string_view> suffixes) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error) return nullptr;
  auto state = std::make_unique<State>();
  state->descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state->descriptor < 0) return nullptr;

  // Looks the path up as the kernel does, each entry watched before it is read, so that a
  // change made while this runs is either read here or told by the watch.
  std::deque<std::string> rest;
  for (const auto& part : absolute.relative_path()) rest.push_back(part.native());
  std::string folder = "/";
  int links_followed = 0;
  while (!rest.empty()) {
    std::string name = std::move(rest.front());
    rest.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      folder = parent_of(folder);
      continue;
    }
    const bool last = rest.empty();
    if (!state->watch_entry(folder, name, last)) return nullptr;
    if (last) {
      for (std::string_view suffix : suffixes) {
        if (!state->watch_entry(folder, name + std::string(suffix), true)) return nullptr;
      }
    }
    const std::string entry = joined(folder, name);
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0) return nullptr;
    if (S_ISLNK(info.st_mode)) {
      const std::filesystem::path target = link_target(entry);
      if (target.empty() || ++links_followed > kMostLinksFollowed) return nullptr;
      if (target.is_absolute()) folder = "/";
      std::vector<std::string> parts;
      for (const auto& part : target.relative_path()) parts.push_back(part.native());
      rest.insert(rest.begin(), parts.begin(), parts.end());
      continue;
    }
    if (!last && !S_ISDIR(info.st_mode)) return nullptr;
    folder = entry;
  }
  return std::make_unique<PathWatch>(std::move(state));
}

bool PathWatch::may_have_changed() {
  State& state = *state_;
  if (state.lost) return true;
  // How many bytes of events wait: the cheapest look, and nearly always none.
  int queued = 0;
  if (::ioctl(state.descriptor, FIONREAD, &queued) == 0 && queued == 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t size = ::read(state.descriptor, buffer, sizeof buffer);
    if (size < 0 && errno == EINTR) continue;
    if (size <= 0) {
      if (size == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) state.lost = true;
      break;
    }
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(size);) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += sizeof(inotify_event) + event->len;
      changed = state.read_event(*event) || changed;
    }
  }
  return changed || state.lost;
}

}  // namespace ornifen::platform
