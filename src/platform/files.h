// File-system operations of the store's set-up whose failures carry the operating system's
// own text, "<message> (os error <code>)". Used by the database set-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "common/result.h"

namespace ornifen::platform {

// The operating system's message for `code` followed by " (os error <code>)".
std::string os_error_text(int code);

// Creates `folder` and every missing parent; an existing folder is no error.
Result<void> create_folder_all(const std::filesystem::path& folder);

// A file handle opened for writing; closed when the object is destroyed.
class OpenFile {
 public:
  struct Handle;
  explicit OpenFile(std::unique_ptr<Handle> handle);
  OpenFile(OpenFile&&) noexcept;
  OpenFile& operator=(OpenFile&&) noexcept;
  ~OpenFile();

 private:
  std::unique_ptr<Handle> handle_;
};

struct AlreadyExists {};

// Creates a new, empty file at `path`, failing if anything already exists under that name;
// other openers may read, write and delete it meanwhile. Yields the open handle, or
// AlreadyExists, or an Error with the system's text.
Result<std::variant<OpenFile, AlreadyExists>> create_new_file(const std::filesystem::path& path);

// What tells one file from another: its volume and its number there. A file renamed over
// another, or made anew under the same name, has another identity.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file now at `path`, or nothing when there is none (or it cannot be read).
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

// The path as UTF-8 text, or nothing when it is not representable as Unicode text.
Result<std::string> path_text(const std::filesystem::path& path);

}  // namespace ornifen::platform
