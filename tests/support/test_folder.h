// The folder of the running test, and whole-file reads and writes, for the native tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace ornifen::testing {

// The running test's own folder under the build's test output folder (or the folder that the
// environment's ORNIFEN_TEST_OUTPUT_DIR names), emptied when made.
// Named after the test, so that tests may run in parallel processes and a failed test's files
// stay for a look; one per test.
class TestFolder {
 public:
  TestFolder() : path_(of_running_test()) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  const std::filesystem::path& path() const { return path_; }

  // Where the running test's folder is, without emptying it.
  static std::filesystem::path of_running_test() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // A run of the same tests beside another one (in another time zone, say) names a folder
    // of its own for them.
    const char* root = std::getenv("ORNIFEN_TEST_OUTPUT_DIR");
    return std::filesystem::path(root != nullptr && *root != '\0' ? root
                                                                  : ORNIFEN_TEST_OUTPUT_DIR) /
           name;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ornifen::testing
