/*
 * Implements the same file helpers on Windows with wide paths and the Win32 API: message text from
 * FormatMessageW, folder creation with missing parents, exclusive creation of a new file, a path's
 * UTF-8 text once its UTF-16 is checked, and a volume-and-index identity. Failures carry
 * os_error_text's "<message> (os error N)" form. OpenFile's Handle closes the file handle it owns
 * when destroyed.
 */
#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/wide_text.h"

namespace ornifen::platform {
namespace {

Error os_error(DWORD code) { return Error{os_error_text(static_cast<int>(code))}; }

bool is_folder(const std::filesystem::path& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string os_error_text(int code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, which
  // LocalFree releases below; inserts are ignored because no arguments are passed.
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  // A code the system has no message for yields length 0.
  if (length == 0) {
    text = "Unknown error";
  } else {
    // The system's messages end with a line break; the text stands on one line.
    std::wstring_view message(buffer, length);
    // For example, "Access is denied.\r\n" becomes "Access is denied.".
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n')) {
      message.remove_suffix(1);
    }
    text = utf8_from_wide(message);
  }
  ::LocalFree(buffer);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

Result<void> create_folder_all(const std::filesystem::path& folder) {
  if (folder.empty() || is_folder(folder)) return {};
  if (::CreateDirectoryW(folder.c_str(), nullptr)) return {};
  DWORD code = ::GetLastError();
  // CreateDirectoryW makes only the last folder; ERROR_PATH_NOT_FOUND means a parent is missing,
  // so the parents are made first and the call is repeated.
  if (code == ERROR_PATH_NOT_FOUND) {
    auto parent = folder.parent_path();
    // The parent of a root such as "C:\" is itself, which ends the recursion.
    if (parent == folder) return os_error(code);
    if (auto made = create_folder_all(parent); !made) return made;
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return {};
    code = ::GetLastError();
  }
  // Another process may have made the folder meanwhile; a file under that name still fails.
  if (code == ERROR_ALREADY_EXISTS && is_folder(folder)) return {};
  return os_error(code);
}

struct OpenFile::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  }
};

OpenFile::OpenFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
OpenFile::OpenFile(OpenFile&&) noexcept = default;
OpenFile& OpenFile::operator=(OpenFile&&) noexcept = default;
OpenFile::~OpenFile() = default;

Result<std::variant<OpenFile, AlreadyExists>> create_new_file(const std::filesystem::path& path) {
  // CREATE_NEW fails if anything already exists at the path, so the check and the creation are one
  // step; the share flags let other handles read, write or delete it meanwhile.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    // Both codes are taken to mean that an entry already exists.
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
      return std::variant<OpenFile, AlreadyExists>(AlreadyExists{});
    }
    return os_error(code);
  }
  auto handle = std::make_unique<OpenFile::Handle>();
  handle->file = file;
  return std::variant<OpenFile, AlreadyExists>(OpenFile(std::move(handle)));
}

Result<std::string> path_text(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  // Unpaired surrogates have no Unicode form.
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wchar_t unit = wide[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate must be followed directly by a low one: D83D DE00 passes, while D83D at
      // the end or before 0041 is refused.
      if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) {
        return Error{"the database path is not valid Unicode text"};
      }
      // Skips the low half that was just checked.
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return Error{"the database path is not valid Unicode text"};
    }
  }
  // Only a well-formed sequence reaches the conversion.
  return utf8_from_wide(wide);
}

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  // No access is asked for, and every kind of sharing is allowed: this must not get in the
  // way of SQLite's own handles.
  HANDLE file =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // FILE_FLAG_BACKUP_SEMANTICS above lets folders be opened here as well as files.
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!read) return std::nullopt;
  // The volume serial and the 64-bit index built from its two halves identify the file; high 1 and
  // low 5 give 0x100000005.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace ornifen::platform
