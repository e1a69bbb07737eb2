/*
 * Implements the file helpers on POSIX systems: error text for an errno value, folder creation
 * with any missing parents, exclusive creation of a new file, checked UTF-8 text for a path, and a
 * file's device-and-inode identity. Every failure becomes an Error built by os_error_text, so
 * messages read "<system message> (os error N)". OpenFile owns a descriptor through a Handle that
 * closes it when destroyed, and create_new_file is where one is filled.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace ornifen::platform {
namespace {

// strerror_r comes in two flavours (XSI returns int, GNU returns the text).
[[maybe_unused]] std::string strerror_text(int result, const char* buffer) {
  // The XSI form returns 0 and leaves the message in the buffer; any other result means no message
  // was written there.
  return result == 0 ? std::string(buffer) : std::string("Unknown error");
}
// The GNU form returns a pointer to the text, which need not be the buffer; overload resolution on
// strerror_r's return type picks whichever form the library has.
[[maybe_unused]] std::string strerror_text(const char* result, const char*) {
  return std::string(result);
}

Error os_error(int code) { return Error{os_error_text(code)}; }

bool is_folder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string os_error_text(int code) {
  char buffer[256] = {};
  // For ENOENT on Linux this yields "No such file or directory (os error 2)".
  std::string text = strerror_text(::strerror_r(code, buffer, sizeof buffer), buffer);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

Result<void> create_folder_all(const std::filesystem::path& folder) {
  // An empty path and an existing folder both count as done, which also stops the recursion at the
  // first ancestor that exists.
  if (folder.empty() || is_folder(folder)) return {};
  if (::mkdir(folder.c_str(), 0777) == 0) return {};
  int code = errno;
  if (code == ENOENT) {
    // A parent is missing: create it first, then try again.
    auto parent = folder.parent_path();
    // The parent of a root such as "/" is the root itself; stopping here keeps the recursion from
    // looping.
    if (parent == folder) return os_error(code);
    // The first failure up the chain of parents is returned as it stands.
    if (auto made = create_folder_all(parent); !made) return made;
    if (::mkdir(folder.c_str(), 0777) == 0) return {};
    code = errno;
  }
  // Another process may have made it meanwhile; anything else under that name is an error.
  if (code == EEXIST && is_folder(folder)) return {};
  return os_error(code);
}

struct OpenFile::Handle {
  int descriptor = -1;
  ~Handle() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

OpenFile::OpenFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
OpenFile::OpenFile(OpenFile&&) noexcept = default;
OpenFile& OpenFile::operator=(OpenFile&&) noexcept = default;
OpenFile::~OpenFile() = default;

Result<std::variant<OpenFile, AlreadyExists>> create_new_file(const std::filesystem::path& path) {
  // O_EXCL with O_CREAT makes the existence check and the creation one step, and a symbolic link
  // at the path counts as existing.
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    int code = errno;
    // An existing entry is reported as AlreadyExists, not as an error.
    if (code == EEXIST) return std::variant<OpenFile, AlreadyExists>(AlreadyExists{});
    return os_error(code);
  }
  // The descriptor goes into the Handle at once, so it is closed whenever the returned OpenFile is
  // destroyed.
  auto handle = std::make_unique<OpenFile::Handle>();
  handle->descriptor = descriptor;
  return std::variant<OpenFile, AlreadyExists>(OpenFile(std::move(handle)));
}

namespace {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    char32_t value;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Example: E2 82 AC gives 0x02, then (0x02 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
      // 0x20AC.
      value = (value << 6) | (next & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, values past U+10FFFF, and the UTF-16 surrogate
    // range.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

Result<std::string> path_text(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  // The native path is its raw bytes, returned unchanged once they are known to be valid UTF-8.
  if (!is_utf8(bytes)) return Error{"the database path is not valid Unicode text"};
  return bytes;
}

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Device and inode together name one file on this machine; stat follows symbolic links, so a
  // link and its target give the same identity.
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace ornifen::platform
