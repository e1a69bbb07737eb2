// windows.h first: the other two rely on its definitions.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/data_dir.h"
#include "platform/files.h"

namespace ornifen::platform {

Result<std::filesystem::path> roaming_data_dir() {
  PWSTR folder = nullptr;
  // The shell allocates the returned wide string, which is why it is released with CoTaskMemFree
  // on both paths.
  HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  if (FAILED(result)) {
    ::CoTaskMemFree(folder);
    // The HRESULT itself serves as the code for the error text.
    return Error{os_error_text(static_cast<int>(result))};
  }
  std::filesystem::path path(folder);
  ::CoTaskMemFree(folder);
  return path;
}

Result<std::filesystem::path> app_data_dir(std::string_view bundle_identifier) {
  auto folder = roaming_data_dir();
  // A failure to find the roaming folder is passed on unchanged.
  if (!folder) return folder;
  // Reinterpreting the bytes as char8_t makes the path read them as UTF-8 rather than in the
  // active code page.
  std::u8string identifier(reinterpret_cast<const char8_t*>(bundle_identifier.data()),
                           bundle_identifier.size());
  return *folder / std::filesystem::path(identifier);
}

}  // namespace ornifen::platform
