// The headless host as Windows starts it: its data folder in the roaming known folder, its
// start-up lines and exit status 101 cases, its reply lines, and a start without standard
// handles. The roaming folder is this test program's own (its Wine prefix is made for it),
// and each test empties the data folder first.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "direct_database.h"
#include "test_folder.h"
#include "windows_process.h"

namespace ornifen::testing {
namespace {

namespace fs = std::filesystem;

class HeadlessHostOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    PWSTR roaming = nullptr;
    ASSERT_EQ(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming), S_OK);
    data_folder_ = fs::path(roaming) / "com.ornifen.dev";
    ::CoTaskMemFree(roaming);
    fs::remove_all(data_folder_);
  }

  ProgramRun start(const std::string& input = "") {
    return run_program(HEADLESS_HOST_PATH, {}, &folder_.path(), input);
  }

  fs::path database() const { return data_folder_ / "db.sqlite"; }

  // The path as the debug lines write it: quoted, each backslash doubled.
  std::string quoted_database() const {
    std::string quoted = "\"";
    for (char c : utf8_path(database())) {
      if (c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + "\"";
  }

  std::string trace_lines() const {
    return "[src/database:22:5] &path = " + quoted_database() +
           "\n[src/database:54:5] path.string() = " + quoted_database() + "\n";
  }

  TestFolder folder_;
  fs::path data_folder_;
};

TEST_F(HeadlessHostOnWindows, FirstAndSecondStartWriteTheirLinesWithPlainLineEnds) {
  auto first = start();
  EXPECT_EQ(first.exit_code, 0u) << first.err;
  EXPECT_EQ(first.out, "database file created\n");
  EXPECT_EQ(first.err, trace_lines());
  {
    DirectDatabase db(database());
    EXPECT_EQ(db.value("SELECT group_concat(id) FROM note"), "1,2");
    EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
  }

  auto second = start("{\"id\":7,\"cmd\":\"note_select\",\"args\":{}}\n");
  EXPECT_EQ(second.exit_code, 0u) << second.err;
  const std::string created = "database file already exists\n";
  ASSERT_EQ(second.out.substr(0, created.size()), created);
  // One reply line, ending in "\n" alone.
  const std::string reply = second.out.substr(created.size());
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply.find('\r'), std::string::npos);
  EXPECT_EQ(reply.find('\n'), reply.size() - 1);
  const auto json = nlohmann::json::parse(reply);
  EXPECT_EQ(json["id"], 7);
  EXPECT_EQ(nlohmann::json::parse(json["ok"].get<std::string>()).size(), 2u);
}

TEST_F(HeadlessHostOnWindows, AFileWhereTheDataFolderShouldBeEndsWithStatus101) {
  write_file(data_folder_, "in the way");
  auto run = start();
  EXPECT_EQ(run.exit_code, 101u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "error creating directory " + system_message(ERROR_ALREADY_EXISTS) +
                         " (os error 183)\n");
  EXPECT_EQ(read_file(data_folder_), "in the way");
}

TEST_F(HeadlessHostOnWindows, AFileThatIsNotADatabaseEndsWithStatus101) {
  fs::create_directories(data_folder_);
  write_file(database(), std::string(8192, 'z'));
  auto run = start();
  EXPECT_EQ(run.exit_code, 101u);
  EXPECT_EQ(run.out, "database file already exists\n");
  EXPECT_EQ(run.err, "[src/database:22:5] &path = " + quoted_database() +
                         "\nerror returned from database: (code: 26) file is not a database\n");
}

// As a graphical program started from the desktop: no console and no standard handles.
TEST_F(HeadlessHostOnWindows, StartsWithoutStandardHandles) {
  auto run = run_program(HEADLESS_HOST_PATH, {}, nullptr);
  EXPECT_EQ(run.exit_code, 0u);
  DirectDatabase db(database());
  EXPECT_EQ(db.value("SELECT group_concat(id) FROM note"), "1,2");
}

}  // namespace
}  // namespace ornifen::testing
