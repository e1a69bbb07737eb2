// The watch on a database file's path, on this machine's own file system: every way a backup
// or sync tool moves the file, its log or a folder above them is told at the next look, and
// the program's own work beside the file is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_watch.h"
#include "test_folder.h"

namespace ornifen::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCompanions[] = {"-wal"};

void write(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::app) << text;
}

// <root>/data/store/db.sqlite with its log, reached through <root>/link, a link to data.
struct Layout {
  explicit Layout(const fs::path& root)
      : root(root), store(root / "data" / "store"), file(store / "db.sqlite") {
    fs::create_directories(store);
    write(file, "database");
    write(log, "log");
    fs::create_directory_symlink(root / "data", root / "link");
  }
  fs::path root;
  fs::path store;
  fs::path file;
  fs::path log = file.string() + "-wal";
  fs::path watched = root / "link" / "store" / "db.sqlite";
};

struct Change {
  std::string name;
  std::function<void(const Layout&)> act;
  bool told;
  bool told_for_good;  // the watch no longer knows what the path passes through
};

TEST(PathWatch, TellsEveryMoveOfTheFileItsLogOrAFolderAboveAndNothingElse) {
  const std::vector<Change> changes = {
      {"written to, files made and removed beside them",
       [](const Layout& at) {
         write(at.file, "more");
         write(at.log, "more");
         write(at.store / "db.sqlite-shm", "index");
         fs::remove(at.store / "db.sqlite-shm");
         write(at.root / "data" / "notes.txt", "x");
         fs::rename(at.root / "data" / "notes.txt", at.root / "data" / "notes.old");
       },
       false, false},
      {"file deleted", [](const Layout& at) { fs::remove(at.file); }, true, false},
      {"file renamed away",
       [](const Layout& at) { fs::rename(at.file, at.store / "db.sqlite.bak"); }, true, false},
      {"a copy renamed over the file",
       [](const Layout& at) {
         fs::copy_file(at.file, at.store / "db.sqlite.synced");
         fs::rename(at.store / "db.sqlite.synced", at.file);
       },
       true, false},
      {"a copy renamed over from another folder",
       [](const Layout& at) {
         fs::copy_file(at.file, at.root / "synced");
         fs::rename(at.root / "synced", at.file);
       },
       true, false},
      {"log deleted", [](const Layout& at) { fs::remove(at.log); }, true, false},
      {"folder renamed", [](const Layout& at) { fs::rename(at.store, at.root / "data" / "moved"); },
       true, true},
      {"folder above renamed",
       [](const Layout& at) { fs::rename(at.root / "data", at.root / "moved"); }, true, true},
      {"link pointed elsewhere",
       [](const Layout& at) {
         fs::create_directories(at.root / "other" / "store");
         fs::remove(at.root / "link");
         fs::create_directory_symlink(at.root / "other", at.root / "link");
       },
       true, true},
  };
  testing::TestFolder folder;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& change = changes[i];
    SCOPED_TRACE(change.name);
    const Layout layout(folder.path() / std::to_string(i));
    auto watch = PathWatch::start(layout.watched, kCompanions);
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->may_have_changed());
    change.act(layout);
    EXPECT_EQ(watch->may_have_changed(), change.told);
    EXPECT_EQ(watch->may_have_changed(), change.told_for_good);
  }
}

TEST(PathWatch, NoWatchWhereItCannotTell) {
  testing::TestFolder folder;
  // A file system whose files change without this machine's file calls.
  EXPECT_EQ(PathWatch::start("/proc/self/status", kCompanions), nullptr);
  // Nothing at the path.
  EXPECT_EQ(PathWatch::start(folder.path() / "none" / "db.sqlite", kCompanions), nullptr);
}

}  // namespace
}  // namespace ornifen::platform
