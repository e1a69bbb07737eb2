// Another process that opens the database file while the program runs its first start (a
// second program, a backup tool, the sqlite3 shell) must not cost the program its writes.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "direct_database.h"
#include "test_folder.h"

namespace ornifen::database {
namespace {

using testing::DirectDatabase;
using testing::read_file;
using testing::TestFolder;

// The headless host on a fresh home folder, fed one request line at a time.
class RunningHost {
 public:
  explicit RunningHost(const TestFolder& folder)
      : home_(folder.path() / "home"), out_(folder.path() / "out.txt") {
    std::filesystem::create_directories(home_);
    const std::string command = "env -i HOME='" + home_.string() + "' '" HEADLESS_HOST_PATH "' >'" +
                                out_.string() + "' 2>/dev/null";
    input_ = popen(command.c_str(), "w");
  }
  ~RunningHost() {
    if (input_ != nullptr) pclose(input_);
  }

  std::filesystem::path database() const {
    return home_ / ".local" / "share" / "com.ornifen.dev" / "db.sqlite";
  }

  // Sends one request and waits for the line that answers it.
  bool request(int id, const std::string& command, const std::string& args) {
    const std::string line =
        R"({"id":)" + std::to_string(id) + R"(,"cmd":")" + command + R"(","args":)" + args + "}\n";
    std::fputs(line.c_str(), input_);
    std::fflush(input_);
    const std::string answer = R"({"id":)" + std::to_string(id) + ",";
    for (int tries = 0; tries < 200; ++tries) {
      if (read_file(out_).find(answer) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Ends the host by closing its input; its exit status.
  int finish() {
    const int status = pclose(input_);
    input_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::filesystem::path home_;
  std::filesystem::path out_;
  FILE* input_ = nullptr;
};

TEST(SetupSharedFile, WritesAfterAnotherProcessOpenedTheNewFileAreKept) {
  TestFolder folder;
  RunningHost host(folder);
  ASSERT_TRUE(host.request(1, "note_select", "{}"));  // the set-up has ended

  {
    // Another process looks in and leaves; it must still see the program as a user of the file.
    DirectDatabase other(host.database());
    EXPECT_EQ(other.value("SELECT count(*) FROM note"), "2");
  }

  ASSERT_TRUE(host.request(
      2, "note_insert",
      R"({"note":{"id":0,"title":"kept","text":"","date":"","favorite":false,"labels":"",)"
      R"("language":"markdown","updated_at":"","created_at":""}})"));
  {
    DirectDatabase other(host.database());
    EXPECT_EQ(other.value("SELECT group_concat(title, '|') FROM note WHERE id = 3"), "kept");
  }
  EXPECT_EQ(host.finish(), 0);
  DirectDatabase after(host.database());
  EXPECT_EQ(after.value("SELECT count(*) FROM note"), "3");
}

}  // namespace
}  // namespace ornifen::database
