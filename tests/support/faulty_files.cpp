/*
 * Installs a SQLite VFS that sits on the default one and forwards every call to it, checking one
 * shared, mutex-guarded plan before each read, write, truncate and sync of a database, WAL or
 * journal file. layer_open puts a FaultyFile header at the start of the buffer SQLite allocates
 * and opens the default layer's file just after it. It then gives SQLite a method table of the
 * inner file's version whose entries forward to that inner file. fault_for counts every such
 * operation per file kind and returns the planned result code when the count falls in the planned
 * window. FaultyFiles registers the layer once, points new pool connections at it, and sets,
 * clears and reads the plan.
 */
#include "faulty_files.h"

#include <sqlite3.h>

#include <array>
#include <mutex>
#include <new>
#include <optional>

#include "database/file_layer.h"

namespace ornifen::testing {
namespace {

// Name under which the layer is registered and which FaultyFiles hands to the pool.
constexpr const char* kLayerName = "ornifen-faulty-files";
// Sizes of the counter table; they must match the counts of FileKind and FileOperation
// enumerators, whose values index it.
constexpr std::size_t kKinds = 3;
constexpr std::size_t kOperations = 4;

// The one plan shared by every connection and every FaultyFiles; every field is read and written
// only under `mutex`.
struct Plan {
  std::mutex mutex;
  std::optional<FileFault> fault;
  // Operations seen since the last plan or clear, indexed [kind][operation].
  std::array<std::array<std::uint64_t, kOperations>, kKinds> seen{};
  // Operations that were made to fail since the last plan or clear.
  std::uint64_t hits = 0;
};

Plan& plan_state() {
  static auto* plan = new Plan;  // connections may still pass through after a test's end
  return *plan;
}

// The result code an operation must fail with, if the plan falls on it; counts it either way.
std::optional<int> fault_for(std::optional<FileKind> kind, FileOperation operation) {
  // Files of no tracked kind are neither counted nor failed.
  if (!kind) return std::nullopt;
  Plan& plan = plan_state();
  std::lock_guard lock(plan.mutex);
  const std::uint64_t count =
      ++plan.seen[static_cast<std::size_t>(*kind)][static_cast<std::size_t>(operation)];
  const std::optional<FileFault>& fault = plan.fault;
  if (!fault || fault->file != *kind || fault->operation != operation) return std::nullopt;
  // The window is [nth, nth + count): with nth 2 and count 3, the 2nd, 3rd and 4th operations fail
  // and the 5th passes; a count of 0 fails none.
  if (count < fault->nth || count >= fault->nth + fault->count) return std::nullopt;
  ++plan.hits;
  return fault->result_code;
}

// One open file: SQLite's own file object follows this header in the same allocation.
struct FaultyFile {
  // Must stay the first member so that the sqlite3_file pointer SQLite passes can be cast to
  // FaultyFile.
  sqlite3_file base;
  // Set at open from the open flags; empty for files that no plan can target.
  std::optional<FileKind> kind;
  // The default layer's file starts right after the header; register_layer's szOsFile reserves
  // room for it.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultyFile* faulty(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return faulty(file)->real(); }
// pAppData carries the default VFS that register_layer captured.
sqlite3_vfs* default_layer(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// Close, size, locking, control, shared-memory and mapping calls are forwarded with no counting
// and no faults.
int file_close(sqlite3_file* file) { return real(file)->pMethods->xClose(real(file)); }

int file_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (auto code = fault_for(faulty(file)->kind, FileOperation::read)) return *code;
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int file_write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (auto code = fault_for(faulty(file)->kind, FileOperation::write)) {
    (void)real(file)->pMethods->xWrite(real(file), buffer, amount / 2, offset);
    return *code;
  }
  return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int file_truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (auto code = fault_for(faulty(file)->kind, FileOperation::truncate)) return *code;
  return real(file)->pMethods->xTruncate(real(file), size);
}

int file_sync(sqlite3_file* file, int flags) {
  if (auto code = fault_for(faulty(file)->kind, FileOperation::sync)) return *code;
  return real(file)->pMethods->xSync(real(file), flags);
}

int file_size(sqlite3_file* file, sqlite3_int64* size) {
  return real(file)->pMethods->xFileSize(real(file), size);
}
int file_lock(sqlite3_file* file, int level) {
  return real(file)->pMethods->xLock(real(file), level);
}
int file_unlock(sqlite3_file* file, int level) {
  return real(file)->pMethods->xUnlock(real(file), level);
}
int file_check_reserved_lock(sqlite3_file* file, int* out) {
  return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int file_control(sqlite3_file* file, int op, void* argument) {
  return real(file)->pMethods->xFileControl(real(file), op, argument);
}
int file_sector_size(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
int file_device_characteristics(sqlite3_file* file) {
  return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int file_shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}
int file_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
  return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void file_shm_barrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
int file_shm_unmap(sqlite3_file* file, int delete_flag) {
  return real(file)->pMethods->xShmUnmap(real(file), delete_flag);
}
int file_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return real(file)->pMethods->xFetch(real(file), offset, amount, out);
}
int file_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return real(file)->pMethods->xUnfetch(real(file), offset, page);
}

// The methods of the default layer's file, of the version that it offers.
const sqlite3_io_methods* methods_for(int version) {
  // Built once; index 0 stays unused so that a version number indexes its own table directly.
  static const auto table = [] {
    std::array<sqlite3_io_methods, 4> all{};
    for (int v = 1; v <= 3; ++v) {
      sqlite3_io_methods& m = all[static_cast<std::size_t>(v)];
      m.iVersion = v;
      m.xClose = file_close;
      m.xRead = file_read;
      m.xWrite = file_write;
      m.xTruncate = file_truncate;
      m.xSync = file_sync;
      m.xFileSize = file_size;
      m.xLock = file_lock;
      m.xUnlock = file_unlock;
      m.xCheckReservedLock = file_check_reserved_lock;
      m.xFileControl = file_control;
      m.xSectorSize = file_sector_size;
      m.xDeviceCharacteristics = file_device_characteristics;
      // Shared-memory methods appear only from version 2 and mapping methods only in 3, so the
      // wrapper never offers a call that the inner file's version lacks.
      if (v >= 2) {
        m.xShmMap = file_shm_map;
        m.xShmLock = file_shm_lock;
        m.xShmBarrier = file_shm_barrier;
        m.xShmUnmap = file_shm_unmap;
      }
      if (v >= 3) {
        m.xFetch = file_fetch;
        m.xUnfetch = file_unfetch;
      }
    }
    return all;
  }();
  // Versions below 1 get table 1 and those above 3 get table 3; an inner file reporting version 4
  // gets the version 3 methods.
  return &table[static_cast<std::size_t>(version < 1 ? 1 : version > 3 ? 3 : version)];
}

// The main-database flag is tested first; any other file type yields no kind.
std::optional<FileKind> kind_of(int flags) {
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) return FileKind::database;
  if ((flags & SQLITE_OPEN_WAL) != 0) return FileKind::wal;
  if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) return FileKind::journal;
  return std::nullopt;
}

int layer_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  // Built in the buffer SQLite allocated; base.pMethods starts null, so if the inner open leaves
  // no methods SQLite sees none on the wrapper either.
  auto* wrapper = new (file) FaultyFile{{nullptr}, kind_of(flags)};
  sqlite3_file* inner = wrapper->real();
  // Cleared so that the check below shows whether the default layer set up its file.
  inner->pMethods = nullptr;
  const int code = default_layer(vfs)->xOpen(default_layer(vfs), name, inner, flags, out_flags);
  // The wrapper gets methods whenever the inner file has them, even if the open returned an error,
  // so a later close still reaches the inner file.
  if (inner->pMethods != nullptr) wrapper->base.pMethods = methods_for(inner->pMethods->iVersion);
  return code;
}

int layer_delete(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  return default_layer(vfs)->xDelete(default_layer(vfs), name, sync_dir);
}
int layer_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return default_layer(vfs)->xAccess(default_layer(vfs), name, flags, out);
}
int layer_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return default_layer(vfs)->xFullPathname(default_layer(vfs), name, size, out);
}
void* layer_dl_open(sqlite3_vfs* vfs, const char* name) {
  return default_layer(vfs)->xDlOpen(default_layer(vfs), name);
}
void layer_dl_error(sqlite3_vfs* vfs, int size, char* out) {
  default_layer(vfs)->xDlError(default_layer(vfs), size, out);
}
void (*layer_dl_sym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
  return default_layer(vfs)->xDlSym(default_layer(vfs), library, symbol);
}
void layer_dl_close(sqlite3_vfs* vfs, void* library) {
  default_layer(vfs)->xDlClose(default_layer(vfs), library);
}
int layer_randomness(sqlite3_vfs* vfs, int size, char* out) {
  return default_layer(vfs)->xRandomness(default_layer(vfs), size, out);
}
int layer_sleep(sqlite3_vfs* vfs, int microseconds) {
  return default_layer(vfs)->xSleep(default_layer(vfs), microseconds);
}
int layer_current_time(sqlite3_vfs* vfs, double* out) {
  return default_layer(vfs)->xCurrentTime(default_layer(vfs), out);
}
int layer_last_error(sqlite3_vfs* vfs, int size, char* out) {
  return default_layer(vfs)->xGetLastError(default_layer(vfs), size, out);
}
int layer_current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return default_layer(vfs)->xCurrentTimeInt64(default_layer(vfs), out);
}

// Registers the layer once per process; it is never unregistered, since connections opened
// through it live as long as their pools.
void register_layer() {
  // The lambda runs once per process even when several threads call this at once, by the rules for
  // function-local statics.
  static const bool registered = [] {
    sqlite3_vfs* inner = sqlite3_vfs_find(nullptr);
    // Static so that the structure outlives registration, which keeps a pointer to it.
    static sqlite3_vfs layer{};
    layer.iVersion = 2;
    // SQLite allocates this many bytes per open file: the header followed by the default layer's
    // own file.
    layer.szOsFile = static_cast<int>(sizeof(FaultyFile)) + inner->szOsFile;
    layer.mxPathname = inner->mxPathname;
    layer.zName = kLayerName;
    layer.pAppData = inner;
    layer.xOpen = layer_open;
    layer.xDelete = layer_delete;
    layer.xAccess = layer_access;
    layer.xFullPathname = layer_full_pathname;
    layer.xDlOpen = layer_dl_open;
    layer.xDlError = layer_dl_error;
    layer.xDlSym = layer_dl_sym;
    layer.xDlClose = layer_dl_close;
    layer.xRandomness = layer_randomness;
    layer.xSleep = layer_sleep;
    layer.xCurrentTime = layer_current_time;
    layer.xGetLastError = layer_last_error;
    layer.xCurrentTimeInt64 = layer_current_time_int64;
    // A second argument of 0 leaves the default VFS unchanged, so only connections that name this
    // layer use it.
    return sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
  }();
  (void)registered;
}

}  // namespace

FaultyFiles::FaultyFiles() {
  // Registration must come before the layer is named to the pool; clearing first drops any plan
  // and counts left by an earlier test.
  register_layer();
  clear();
  database::use_file_layer(kLayerName);
}

FaultyFiles::~FaultyFiles() {
  // The pool is switched away before the plan is cleared; connections that already use the layer
  // keep passing through it, now with no plan.
  database::use_file_layer("");
  clear();
}

void FaultyFiles::plan(FileFault fault) {
  Plan& state = plan_state();
  std::lock_guard lock(state.mutex);
  state.fault = fault;
  // Counts restart so that `nth` is counted from this call; operations before it never fall in the
  // window.
  state.seen = {};
  state.hits = 0;
}

void FaultyFiles::clear() {
  Plan& state = plan_state();
  std::lock_guard lock(state.mutex);
  state.fault.reset();
  state.seen = {};
  state.hits = 0;
}

// Takes the shared mutex, so it can be called while connection threads are counting.
std::uint64_t FaultyFiles::seen(FileKind file, FileOperation operation) const {
  Plan& state = plan_state();
  std::lock_guard lock(state.mutex);
  return state.seen[static_cast<std::size_t>(file)][static_cast<std::size_t>(operation)];
}

std::uint64_t FaultyFiles::hits() const {
  Plan& state = plan_state();
  std::lock_guard lock(state.mutex);
  return state.hits;
}

}  // namespace ornifen::testing
