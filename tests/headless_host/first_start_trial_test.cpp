// First-start trials: two copies of the program started at the same instant on a data folder
// that does not exist yet, as a user who double-clicks twice would. Both must come up (exit
// status 0, after the set-up), and the file must hold the schema, the seed notes and each
// migration recorded once.
//
// ORNIFEN_FIRST_START_TRIALS sets the number of trials (a few by default, for CI;
// scripts/first-start-trials runs many).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "direct_database.h"
#include "headless_host_child.h"
#include "test_folder.h"

namespace ornifen {
namespace {

unsigned long trials_from_environment() {
  const char* text = std::getenv("ORNIFEN_FIRST_START_TRIALS");
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : 3;
}

// Starts `copies` headless hosts on `data_home`, each held at a gate until all are forked and
// then let go at once; their standard input is empty, so each ends right after its set-up.
// Yields each one's exit status (-1 when it did not end normally).
std::vector<int> start_together(const std::filesystem::path& data_home, int copies) {
  testing_support::DataHomeEnvironment environment(data_home);
  std::string program = HEADLESS_HOST_PATH;
  char* argv[] = {program.data(), nullptr};
  std::vector<std::string> error_files;
  for (int i = 0; i < copies; ++i) {
    error_files.push_back(
        (data_home.parent_path() / (data_home.filename().string() + "-stderr-" + std::to_string(i)))
            .string());
  }

  int gate[2];
  if (pipe(gate) != 0) return {};
  std::vector<pid_t> children;
  for (int i = 0; i < copies; ++i) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = open("/dev/null", O_WRONLY);
    const int errors =
        open(error_files[static_cast<std::size_t>(i)].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) > 0) {
      }  // ends when the parent closes the gate
      dup2(input, STDIN_FILENO);
      dup2(output, STDOUT_FILENO);
      dup2(errors, STDERR_FILENO);
      execve(program.c_str(), argv, environment.envp());
      _exit(127);
    }
    close(input);
    close(output);
    close(errors);
    if (pid > 0) children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // opens the gate for all of them

  std::vector<int> statuses;
  for (std::size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    waitpid(children[i], &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) {
      ADD_FAILURE() << "copy " << i << " ended with " << code << ": "
                    << testing::read_file(error_files[i]);
    }
    statuses.push_back(code);
  }
  return statuses;
}

TEST(FirstStartTrials, TwoCopiesStartingAtOnceOnANewFolderBothComeUp) {
  const unsigned long trials = trials_from_environment();
  testing::TestFolder folder;
  int started = 0;
  for (unsigned long trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::filesystem::path data_home = folder.path() / ("trial-" + std::to_string(trial));
    const std::vector<int> statuses = start_together(data_home, 2);
    ASSERT_EQ(statuses.size(), 2u);
    for (int status : statuses) started += status == 0;

    testing::DirectDatabase file(data_home / "com.ornifen.dev" / "db.sqlite");
    EXPECT_EQ(file.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(file.value("SELECT group_concat(version || ':' || success, ',') FROM "
                         "(SELECT version, success FROM _ornifen_migrations ORDER BY version)"),
              "20240813213139:1,20240827124551:1");
    EXPECT_EQ(file.value("SELECT group_concat(id || ':' || title, ',') FROM "
                         "(SELECT id, title FROM note ORDER BY id)"),
              "1:TODO,2:New Note @ Aug 29, 2024, 10:51:40 AM");
    EXPECT_EQ(file.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                         "('study_sessions', 'cards')"),
              "2");
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%lu trials: %d of %lu starts came up\n", trials, started, 2 * trials);
}

}  // namespace
}  // namespace ornifen
