// The Windows layers of src/platform on a real Windows API (Wine's): the data folder, the
// database file's creation and the system's error texts, path text, the thread name and the
// standard streams of a program started without them.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "platform/data_dir.h"
#include "platform/files.h"
#include "platform/thread_name.h"
#include "test_folder.h"
#include "windows_process.h"

namespace ornifen::platform {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;
using testing::write_file;

// Asks the shell directly for the expected folder; EXPECT_EQ is used instead of ASSERT_EQ because
// gtest's ASSERT macros need a function that returns void.
fs::path known_roaming_folder() {
  PWSTR folder = nullptr;
  EXPECT_EQ(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder), S_OK);
  // The path copies the wide text before CoTaskMemFree releases the buffer the shell allocated.
  fs::path path(folder);
  ::CoTaskMemFree(folder);
  return path;
}

TEST(Win32DataDir, IsTheRoamingKnownFolderWithTheIdentifier) {
  auto folder = app_data_dir("com.ornifen.dev");
  ASSERT_TRUE(folder) << folder.error().text;
  // Compares the whole path, then also checks that the last two parts are the identifier and
  // Roaming.
  EXPECT_EQ(*folder, known_roaming_folder() / "com.ornifen.dev");
  EXPECT_EQ(folder->filename().wstring(), L"com.ornifen.dev");
  EXPECT_EQ(folder->parent_path().filename().wstring(), L"Roaming");
}

TEST(Win32Files, CreatesANewFileOnceAndSharesIt) {
  TestFolder folder;
  const fs::path path = folder.path() / "db.sqlite";
  auto first = create_new_file(path);
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_TRUE(std::holds_alternative<OpenFile>(*first));

  // While the handle is open, others may read, write and delete the file.
  HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The other open succeeds only if the handle create_new_file holds allows reading, writing and
  // deleting by others.
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  ::CloseHandle(other);

  // A second creation on the same path is reported as AlreadyExists, not as an error, and the file
  // stays at 0 bytes.
  auto second = create_new_file(path);
  ASSERT_TRUE(second) << second.error().text;
  EXPECT_TRUE(std::holds_alternative<AlreadyExists>(*second));
  EXPECT_EQ(fs::file_size(path), 0u);

  // The file is deleted while first still holds its result, which needs delete sharing.
  EXPECT_TRUE(::DeleteFileW(path.c_str()));
}

TEST(Win32Files, FailuresCarryTheSystemsTextAndCode) {
  TestFolder folder;
  write_file(folder.path() / "a file", "in the way");
  // Drops the created value, so a file creation fits in the same table as create_folder_all's
  // Result<void>.
  auto file_result = [](const fs::path& path) -> Result<void> {
    auto created = create_new_file(path);
    if (!created) return created.error();
    return {};
  };
  struct Case {
    const char* what;
    Result<void> result;
    DWORD code;
  };
  // Each case expects the system message followed by " (os error N)", e.g. ERROR_PATH_NOT_FOUND
  // gives "<message> (os error 3)".
  const Case cases[] = {
      {"a file where the folder should be", create_folder_all(folder.path() / "a file"),
       ERROR_ALREADY_EXISTS},
      {"a file in the folder's path", create_folder_all(folder.path() / "a file" / "below"),
       ERROR_ALREADY_EXISTS},
      {"a file in a missing folder", file_result(folder.path() / "missing" / "db.sqlite"),
       ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result) << c.what;
    EXPECT_EQ(c.result.error().text,
              testing::system_message(c.code) + " (os error " + std::to_string(c.code) + ")")
        << c.what;
  }
  // The error text stays on one line, and the system message is not empty, so the comparisons
  // above cannot pass on two empty texts.
  EXPECT_EQ(os_error_text(ERROR_ALREADY_EXISTS).find('\n'), std::string::npos);
  EXPECT_FALSE(testing::system_message(ERROR_ALREADY_EXISTS).empty());
}

TEST(Win32Files, CreatesEveryMissingFolder) {
  TestFolder folder;
  const fs::path deep = folder.path() / "a" / "b" / "c";
  ASSERT_TRUE(create_folder_all(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  // A second call on folders that already exist still succeeds.
  EXPECT_TRUE(create_folder_all(deep));
}

TEST(Win32Files, PathTextIsUtf8OrRefused) {
  // A non-ASCII character becomes its UTF-8 bytes: ü (U+00FC) becomes C3 BC.
  auto text = path_text(fs::path(L"C:\\Users\\J\u00fcrgen\\db.sqlite"));
  ASSERT_TRUE(text) << text.error().text;
  EXPECT_EQ(*text, "C:\\Users\\J\xc3\xbcrgen\\db.sqlite");

  // The surrogate pair D83D DE00 becomes one four-byte UTF-8 character, F0 9F 98 80.
  auto pair = path_text(fs::path(std::wstring(L"C:\\\xd83d\xde00.sqlite")));
  ASSERT_TRUE(pair);
  EXPECT_EQ(*pair, "C:\\\xf0\x9f\x98\x80.sqlite");

  // A lone high or low surrogate has no UTF-8 form, so path_text refuses it with a fixed text.
  for (std::wstring lone : {std::wstring(L"C:\\\xd800.sqlite"), std::wstring(L"C:\\\xdc00")}) {
    auto refused = path_text(fs::path(lone));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "the database path is not valid Unicode text");
  }
}

TEST(Win32ThreadName, NamesTheCallingThread) {
  using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // GetThreadDescription is looked up at run time, so a kernel32 without the export skips the test
  // instead of failing to load.
  auto get = reinterpret_cast<GetThreadDescriptionFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (get == nullptr) GTEST_SKIP() << "this Windows has no thread descriptions";
  // The name is read back through the system, not through the function under test.
  name_current_thread("main");
  PWSTR name = nullptr;
  ASSERT_TRUE(SUCCEEDED(get(::GetCurrentThread(), &name)));
  EXPECT_EQ(std::wstring(name), L"main");
  ::LocalFree(name);
}

TEST(Win32StandardStreams, AProgramStartedWithoutThemGetsTheNullDevice) {
  TestFolder folder;
  const fs::path file = folder.path() / "opened-later.txt";
  // A null folder starts the probe with no standard handles at all, the case the probe's exit code
  // reports on.
  auto run =
      testing::run_program(STANDARD_STREAMS_PROBE_PATH, {testing::windows_path(file)}, nullptr);
  // 0: the line went to the null device, not into the file opened after the attachment.
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(testing::read_file(file), "");
}

}  // namespace
}  // namespace ornifen::platform
