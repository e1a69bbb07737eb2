// A file layer (SQLite VFS) for the native tests that fails chosen file operations the way a
// full disk or a failing device does: it wraps SQLite's default layer, passes every call
// through, and makes the planned reads, writes, syncs or truncates of a database file, its
// write-ahead log or its journal fail with the planned result code. A failing write first
// writes half of its bytes, as a write torn by a full disk does. Faults are keyed by what
// they hit: the file, the operation and the count of that operation since the plan.
// Used from the test threads; the connections' worker threads pass through it.
#pragma once

#include <cstdint>

namespace ornifen::testing {

enum class FileKind { database, wal, journal };
enum class FileOperation { read, write, sync, truncate };

struct FileFault {
  FileKind file;
  FileOperation operation;
  int result_code;
  // Operations `nth` (1 = the next one) up to `nth + count - 1` of that kind on that file,
  // counted over every connection from the plan on, fail.
  std::uint64_t nth = 1;
  std::uint64_t count = 1;
};

// While one lives, the pool's new connections open through the faulty layer (connections
// opened meanwhile keep it). Faults are planned on it and cleared when it ends.
class FaultyFiles {
 public:
  FaultyFiles();
  FaultyFiles(const FaultyFiles&) = delete;
  FaultyFiles& operator=(const FaultyFiles&) = delete;
  ~FaultyFiles();

  // Replaces the plan and starts counting anew.
  void plan(FileFault fault);
  // Removes the plan; every later operation passes.
  void clear();
  // Operations of that kind on that file since the last plan (or since the layer came up).
  std::uint64_t seen(FileKind file, FileOperation operation) const;
  // Faults that have hit since the last plan.
  std::uint64_t hits() const;
};

// For a fixture that makes its pool as it is constructed: listed as a base before the
// fixture's own, it puts the layer in place first.
struct OnFaultyFiles {
  FaultyFiles faulty_files;
};

}  // namespace ornifen::testing
