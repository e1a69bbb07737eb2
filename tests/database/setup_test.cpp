// The set-up as the program runs it: the headless host started with a fresh home folder.
#include <sys/wait.h>

#include <algorithm>

#include "direct_database.h"
#include "test_folder.h"

namespace ornifen::database {
namespace {

using testing::DirectDatabase;
using testing::read_file;
using testing::TestFolder;
using testing::write_file;

// `status` is the host's exit code, or -1 when it did not exit normally; `out` and `err` hold the
// whole contents of its output files.
struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Each test gets its own TestFolder, and the host is expected to put its database under
// home/.local/share/com.ornifen.dev.
class Setup : public ::testing::Test {
 protected:
  std::filesystem::path home() const { return folder_.path() / "home"; }
  std::filesystem::path data_folder() const {
    return home() / ".local" / "share" / "com.ornifen.dev";
  }
  std::filesystem::path database() const { return data_folder() / "db.sqlite"; }

  // Starts the host with nothing on standard input and only `environment` set.
  HostRun start(const std::string& environment) {
    // `env -i` clears every other variable, so only `environment` reaches the host, and /dev/null
    // on input means it reads no request and ends after its set-up.
    auto out = folder_.path() / "out.txt";
    auto err = folder_.path() / "err.txt";
    std::string command = "env -i " + environment + " '" HEADLESS_HOST_PATH "' </dev/null >'" +
                          out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    HostRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
  }
  // Creates the home folder, then passes HOME as the only variable.
  HostRun start() {
    std::filesystem::create_directories(home());
    return start("HOME='" + home().string() + "'");
  }

  // The two debug lines that a start which gets past opening the file writes to standard error,
  // each showing the quoted database path.
  std::string trace_lines() const {
    std::string quoted = "\"" + database().string() + "\"";
    return "[src/database:22:5] &path = " + quoted +
           "\n[src/database:54:5] path.string() = " + quoted + "\n";
  }

  TestFolder folder_;
};

TEST_F(Setup, FirstStartCreatesFolderFileAndSchema) {
  auto run = start();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "database file created\n");
  EXPECT_EQ(run.err, trace_lines());
  DirectDatabase db(database());
  // The set-up seeds two notes, ids 1 and 2, and records two successful migrations.
  EXPECT_EQ(db.value("SELECT group_concat(id) FROM note"), "1,2");
  EXPECT_EQ(db.value("SELECT count(*) FROM _ornifen_migrations WHERE success"), "2");
  EXPECT_EQ(db.value("PRAGMA auto_vacuum"), "2");
}

TEST_F(Setup, SecondStartFindsTheFileAndKeepsTheData) {
  ASSERT_EQ(start().status, 0);
  {
    DirectDatabase db(database());
    // Deleting note 1 shows that the second start neither seeds again nor rebuilds the file.
    db.exec("DELETE FROM note WHERE id = 1");
  }
  auto run = start();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "database file already exists\n");
  EXPECT_EQ(run.err, trace_lines());
  DirectDatabase db(database());
  EXPECT_EQ(db.value("SELECT group_concat(id) FROM note"), "2");
}

TEST_F(Setup, AnEmptyFileBecomesANewDatabase) {
  std::filesystem::create_directories(data_folder());
  write_file(database(), "");
  auto run = start();
  EXPECT_EQ(run.status, 0) << run.err;
  // A zero-byte file counts as existing, yet it still receives the schema and both seed notes.
  EXPECT_EQ(run.out, "database file already exists\n");
  DirectDatabase db(database());
  EXPECT_EQ(db.value("SELECT group_concat(id) FROM note"), "1,2");
  EXPECT_EQ(db.value("PRAGMA auto_vacuum"), "2");
}

TEST_F(Setup, AFileThatIsNotADatabaseStopsTheStart) {
  std::filesystem::create_directories(data_folder());
  write_file(database(), std::string(8192, 'z'));
  auto run = start();
  // Exit code 101 with SQLite error 26, and the file is left byte for byte as it was; the second
  // trace line is absent because the start stops first.
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.out, "database file already exists\n");
  EXPECT_EQ(run.err, "[src/database:22:5] &path = \"" + database().string() +
                         "\"\nerror returned from database: (code: 26) file is not a database\n");
  EXPECT_EQ(read_file(database()), std::string(8192, 'z'));
}

TEST_F(Setup, AFileWhereTheFolderShouldBeStopsTheStart) {
  std::filesystem::create_directories(data_folder().parent_path());
  write_file(data_folder(), "in the way");
  auto run = start();
  EXPECT_EQ(run.status, 101);
  // Nothing on standard output: the folder is made before the file is looked for, so errno 17 ends
  // the start first.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "error creating directory File exists (os error 17)\n");
}

TEST_F(Setup, AFileInTheFolderPathStopsTheStart) {
  std::filesystem::create_directories(home());
  write_file(home() / ".local", "in the way");
  auto run = start();
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.err, "error creating directory Not a directory (os error 20)\n");
}

TEST_F(Setup, APathThatIsNotUnicodeStopsTheStart) {
  // The 0xff byte makes the path invalid UTF-8: the host reports the file as created, prints one
  // path line, then stops with the Unicode error, leaving exactly two lines.
  auto data_home = folder_.path() / "data-\xff";
  auto run = start("XDG_DATA_HOME='" + data_home.string() + "'");
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.out, "database file created\n");
  // The path line shows the path in its debug form; the start stops right after it.
  EXPECT_EQ(run.err.rfind("[src/database:22:5] &path = \"", 0), 0u) << run.err;
  const std::string last_line = "\nthe database path is not valid Unicode text\n";
  ASSERT_GE(run.err.size(), last_line.size());
  EXPECT_EQ(run.err.substr(run.err.size() - last_line.size()), last_line);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2);
}

TEST_F(Setup, TheDataHomeComesFromTheEnvironment) {
  auto data_home = folder_.path() / "data home";
  // An absolute XDG_DATA_HOME wins even though HOME names a folder that does not exist.
  auto run = start("HOME=/nonexistent XDG_DATA_HOME='" + data_home.string() + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(data_home / "com.ornifen.dev" / "db.sqlite"));

  // A relative data home is ignored in favour of HOME.
  std::filesystem::create_directories(home());
  run = start("HOME='" + home().string() + "' XDG_DATA_HOME=relative/folder");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(database()));

  // With HOME unset and only a relative XDG_DATA_HOME, no data folder can be found and the start
  // stops before printing anything.
  run = start("XDG_DATA_HOME=relative/folder");
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "could not get data_dir: neither XDG_DATA_HOME nor HOME names an absolute folder\n");
}

}  // namespace
}  // namespace ornifen::database
