// Runs the table generator itself on folders made for the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/base64.h"
#include "platform/digest.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, named after the gtest random seed and the test name,
// holding an empty "page" folder for the generator to read.
class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("asset_store_gen_test_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left behind by an earlier run that did not reach TearDown.
    fs::remove_all(root);
    fs::create_directories(root / "page");
  }
  void TearDown() override { fs::remove_all(root); }

  // The generator's exit status; its standard error lands in `errors`.
  int generate() {
    // The arguments are the input folder, the output file and the qualified accessor name
    // "ns::table". Standard error is redirected into a file so the test can read it afterwards.
    std::string command = std::string("\"") + ORNIFEN_ASSET_STORE_GEN + "\" \"" +
                          (root / "page").string() + "\" \"" + (root / "table.cpp").string() +
                          "\" ns::table 2> \"" + (root / "errors.txt").string() + "\"";
#ifdef _WIN32
    // cmd.exe drops the first and the last quote of a command line that begins with one.
    command = "\"" + command + "\"";
#endif
    // The encoding of std::system's status differs by platform, so the tests only compare it with
    // zero.
    const int status = std::system(command.c_str());
    std::ifstream in(root / "errors.txt");
    std::ostringstream text;
    text << in.rdbuf();
    errors = text.str();
    return status;
  }

  std::string table() const {
    std::ifstream in(root / "table.cpp");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root;
  std::string errors;
};

TEST_F(GeneratorTest, AnEmptyFolderGivesAnEmptyTable) {
  ASSERT_EQ(generate(), 0) << errors;
  // An empty folder still yields a compilable accessor, named from "ns::table", over zero entries.
  EXPECT_NE(table().find("const ornifen::assets::AssetTable& table()"), std::string::npos);
  EXPECT_NE(table().find("std::span<const AssetEntry>(kEntries, 0)"), std::string::npos);
}

TEST_F(GeneratorTest, HashesTheScriptsThePageShellLoads) {
  fs::create_directories(root / "page" / "assets");
  const std::string script = "console.log('app');\n";
  // Binary mode: the hash is of these bytes, with no line ends turned into "\r\n".
  std::ofstream(root / "page" / "assets" / "app.js", std::ios::binary) << script;
  // Nothing loads this file, so it is never hashed and text mode does no harm.
  std::ofstream(root / "page" / "assets" / "worker.js") << "self.onmessage = null;\n";
  // The script is referenced with capital tags, spaces around "=", a leading "./" and a query. The
  // inline script and the remote script must add no hash.
  std::ofstream(root / "page" / "index.html")
      << "<!doctype html>\n<HTML><head>\n<script>inline()</script>\n"
         "<SCRIPT\n  type=\"module\"\n  SRC = './assets/app.js?v=1'></SCRIPT>\n"
         "<script src=\"https://example.com/remote.js\"></script>\n</head></HTML>\n";
  ASSERT_EQ(generate(), 0) << errors;

  const auto digest = ornifen::platform::sha256(script);
  ASSERT_TRUE(digest.ok()) << digest.error().text;
  const std::string encoded = ornifen::base64(*digest);
  const std::string text = table();
  EXPECT_NE(text.find("{PolicyHash::Kind::script, \"'sha256-" + encoded + "'\"}"),
            std::string::npos);
  // Only app.js is hashed: exactly one global hash is emitted.
  EXPECT_NE(text.find("std::span<const PolicyHash>(kGlobalHashes, 1)"), std::string::npos);
}

TEST_F(GeneratorTest, RefusesAFileNameThatIsNotUtf8) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names are UTF-16 text: none lacks a UTF-8 form";
#endif
  std::ofstream(root / "page" / "ok.txt") << "fine";
  // 0xE9 is not valid UTF-8 on its own. The file's contents never matter because generation fails
  // on the name.
  std::ofstream(root / "page" / "caf\xE9.txt") << "unreachable";
  EXPECT_NE(generate(), 0);
  EXPECT_NE(errors.find("file name is not UTF-8"), std::string::npos) << errors;
}

TEST_F(GeneratorTest, RefusesAMissingFolder) {
  // The page folder is deleted so the generator is handed a path that does not exist.
  fs::remove_all(root / "page");
  EXPECT_NE(generate(), 0);
  EXPECT_NE(errors.find("not a folder"), std::string::npos) << errors;
}

}  // namespace
