#include "database/file_guard.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "common/console.h"
#include "common/debug_text.h"
#include "database/connection.h"

namespace ornifen::database {

Error moved_file_error() {
  return database_error(SQLITE_READONLY_DBMOVED,
                        "the database file was moved or deleted while the program ran; restart "
                        "the program");
}

namespace {
constexpr std::string_view kLogSuffix = "-wal";

std::filesystem::path from_utf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
}  // namespace

FileGuard::FileGuard(std::string path)
    : path_(std::move(path)),
      log_path_(path_ + std::string(kLogSuffix)),
      file_(from_utf8(path_)),
      log_file_(from_utf8(log_path_)) {}

void FileGuard::settle() {
  {
    // Started before the identity is read: a change made after that read is told by the watch.
    // What was looked at before it may have changed unseen since, so it counts as a change.
    constexpr std::string_view kCompanions[] = {kLogSuffix};
    std::lock_guard lock(watch_mutex_);
    watch_ = platform::PathWatch::start(file_, kCompanions);
    ++changes_;
  }
  identity_ = platform::file_identity(file_);
  settled_.store(true, std::memory_order_release);
}

bool FileGuard::path_names_the_file() const {
  // A file whose identity could not be read is not taken for moved on that account.
  if (!settled() || !identity_) return true;
  return platform::file_identity(file_) == identity_;
}

bool FileGuard::log_is_there() const {
  std::error_code error;
  return std::filesystem::exists(log_file_, error);
}

std::uint64_t FileGuard::changes_so_far() {
  std::lock_guard lock(watch_mutex_);
  if (!watch_ || watch_->may_have_changed()) ++changes_;
  return changes_;
}

void FileGuard::mark_moved() {
  if (moved_.exchange(true)) return;
  console::error_line("the database file " + debug_quoted(path_) +
                      " was moved or deleted while the program ran; nothing more is stored until "
                      "the program is restarted");
}

void FileGuard::note_commit() {
  last_commit_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  if (commits_pending_.load(std::memory_order_relaxed)) return;
  // Only the first commit after a checkpoint wakes the checkpoints' thread.
  std::lock_guard lock(mutex_);
  commits_pending_ = true;
  changed_.notify_all();
}

void FileGuard::wake_waiter() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

}  // namespace ornifen::database
