// The headless host's line protocol, end to end: request lines on standard input, one
// reply line per request on standard output, exit status 0 once input ends and every
// request is answered. Runs build/tests/headless-host on a data folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "test_folder.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One host run as seen from outside: its exit status, each reply parsed and keyed by its request
// id, the exact text of that reply line, and every other output line (the set-up's progress line,
// refusals whose id is null) in the order written.
struct HostRun {
  int status = -1;
  std::map<int, json> replies;  // by request id
  std::map<int, std::string> reply_lines;
  std::vector<std::string> other_lines;
};

// Each test gets a folder of its own; every `run` in one test shares `folder_/data`, so a later
// run finds the database an earlier run left.
class HeadlessHostLines : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_ / "data"); }

  // Writes the lines to in.txt and runs the host through the shell with its three streams
  // redirected to files; `std::system` returns only once the host has exited, so out.txt is
  // complete when read.
  HostRun run(const std::vector<std::string>& lines) {
    {
      std::ofstream input(folder_ / "in.txt");
      for (const auto& line : lines) input << line << '\n';
    }
    // XDG_DATA_HOME is set for this one command only, which places the host's data folder under
    // the test's folder.
    const std::string command = "XDG_DATA_HOME='" + (folder_ / "data").string() + "' '" +
                                HEADLESS_HOST_PATH + "' < '" + (folder_ / "in.txt").string() +
                                "' > '" + (folder_ / "out.txt").string() + "' 2> '" +
                                (folder_ / "err.txt").string() + "'";
    HostRun result;
    const int raw = std::system(command.c_str());
    // `std::system` returns a wait status, not the exit code; a host ended by a signal yields -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream output(folder_ / "out.txt");
    for (std::string line; std::getline(output, line);) {
      // Parsing without exceptions turns a malformed line into a discarded value, which is not an
      // object, so it lands in `other_lines` instead of aborting the test.
      json reply = json::parse(line, nullptr, false);
      if (reply.is_object() && reply.contains("id") && reply["id"].is_number_integer()) {
        // A second reply with the same id fails here and then overwrites the first.
        EXPECT_FALSE(result.replies.count(reply["id"].get<int>())) << "answered twice: " << line;
        // The reply must begin with exactly `{"id":`, with id as the first key and no space.
        EXPECT_EQ(line.rfind("{\"id\":", 0), 0u) << line;
        result.replies[reply["id"].get<int>()] = reply;
        result.reply_lines[reply["id"].get<int>()] = line;
      } else {
        result.other_lines.push_back(line);
      }
    }
    return result;
  }

  ornifen::testing::TestFolder test_folder_;
  // Initialised from `test_folder_`, so it must stay declared after it.
  fs::path folder_ = test_folder_.path();
};

TEST_F(HeadlessHostLines, AnswersEveryRequestOnItsOwnLine) {
  std::vector<std::string> lines = {
      R"({"id":1,"cmd":"note_insert","args":{"note":{"id":0,"title":"t \"q\" é","text":"a\nb",)"
      R"("date":"d","favorite":false,"labels":"","language":"markdown","updated_at":"u",)"
      R"("created_at":"c"}}})",
      R"({"id":2,"cmd":"Note_select","args":{}})",
      R"({"id":3,"cmd":"note_delete","args":{"id":true}})",
  };
  // Many requests in flight at once.
  for (int id = 10; id < 40; ++id) {
    // Ids 10 to 39 give 30 more requests, 33 in all with the three above.
    lines.push_back(R"({"id":)" + std::to_string(id) + R"(,"cmd":"note_select","args":{}})");
  }
  HostRun result = run(lines);
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.replies.size(), lines.size());
  // The two seed notes take ids 1 and 2, so the insert gets 3, sent back as a string.
  EXPECT_EQ(result.replies[1], json::parse(R"({"id":1,"ok":"3"})"));  // after the two seed notes
  EXPECT_EQ(result.replies[2], json::parse(R"({"id":2,"err":"Command Note_select not found"})"));
  EXPECT_EQ(result.replies[3]["err"],
            "invalid args `id` for command `note_delete`: invalid type: boolean `true`, expected "
            "i32");
  for (int id = 10; id < 40; ++id) EXPECT_TRUE(result.replies[id]["ok"].is_string()) << id;
  // The set-up's progress line shares standard output with the replies.
  EXPECT_EQ(result.other_lines, std::vector<std::string>{"database file created"});
}

TEST_F(HeadlessHostLines, NotesPersistInTheDatabaseFileAcrossRuns) {
  HostRun first = run({
      R"({"id":1,"cmd":"note_update","args":{"note":[1,"renamed","x\\y","d",true,"","md","u","c"]}})",
      R"({"id":2,"cmd":"note_delete","args":{"id":2}})",
  });
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.replies[1]["ok"], "1");
  EXPECT_EQ(first.replies[2]["ok"], 1);

  // Same data folder as `first`, so the progress line reports an existing file.
  HostRun second = run({R"({"id":7,"cmd":"note_select","args":{}})"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.other_lines, std::vector<std::string>{"database file already exists"});
  // `ok` holds the note list as a JSON string that is parsed a second time.
  json notes = json::parse(second.replies[7]["ok"].get<std::string>());
  // Note 2 was deleted in the first run, leaving only the renamed note 1.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["title"], "renamed");
  EXPECT_EQ(notes[0]["text"], "x\\y");
  EXPECT_EQ(notes[0]["created_at"], "2024-08-29 13:51:26");  // kept from the seed
}

// A reply of several hundred kilobytes, written in parts, with escapes and multi-byte
// characters everywhere (so at every boundary between parts), while other replies are
// written at the same time: each line is whole and byte for byte the compact JSON form.
TEST_F(HeadlessHostLines, ALongReplyIsOneLineInTheCompactForm) {
  std::string text;
  while (text.size() < 300'000) text += "a\"b\\c\nd\x01\x7f\xc3\xa9\xe6\x97\xa5\t";
  json note = {
      {"id", 0},           {"title", "long"}, {"text", text},           {"date", "d"},
      {"favorite", false}, {"labels", ""},    {"language", "markdown"}, {"updated_at", "u"},
      {"created_at", "c"}};
  HostRun stored =
      run({json{{"id", 1}, {"cmd", "note_insert"}, {"args", {{"note", note}}}}.dump()});
  // A fresh folder again holds only the two seeds, so this insert also gets id 3.
  ASSERT_EQ(stored.replies[1]["ok"], "3");
  std::vector<std::string> lines;
  // Interleaves selects with ids 10 to 15 and deletes of the missing note 99 with ids 20 to 25, so
  // short replies are written while long ones are.
  for (int id = 10; id < 16; ++id) {
    lines.push_back(R"({"id":)" + std::to_string(id) + R"(,"cmd":"note_select","args":{}})");
    lines.push_back(R"({"id":)" + std::to_string(id + 10) +
                    R"(,"cmd":"note_delete","args":{"id":99}})");
  }
  HostRun result = run(lines);
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.replies.size(), lines.size());
  for (int id = 10; id < 16; ++id) {
    const json& reply = result.replies[id];
    ASSERT_TRUE(reply["ok"].is_string()) << id;
    EXPECT_EQ(json::parse(reply["ok"].get<std::string>())[0]["text"], text) << id;
    // `dump()` with no indent is the compact form, so the raw line must match it byte for byte.
    EXPECT_EQ(result.reply_lines[id], reply.dump()) << id;
    EXPECT_EQ(result.reply_lines[id + 10], R"({"id":)" + std::to_string(id + 10) + R"(,"ok":0})");
  }
}

TEST_F(HeadlessHostLines, RefusesLinesNestedTooDeepAndAnswersTheNext) {
  // For example, `nested(3)` is `[[[]]]`.
  const auto nested = [](std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  const std::vector<std::string> lines = {
      R"({"id":1,"cmd":"note_select","args":{}})",
      R"({"id":2,"cmd":"note_select","args":)" + nested(100'000) + "}",
      R"({"id":)" + nested(100'000) + R"(,"cmd":"note_select","args":{}})",
      R"({"id":3,"cmd":"note_delete","args":{"id":1,"x":)" + nested(1'000'000) + "}}",
      R"({"id":)" + nested(1'000'000) + R"(,"cmd":"note_delete","args":{"id":1}})",
      R"({"id":4,"cmd":"note_select","args":{}})",
  };
  HostRun result = run(lines);
  EXPECT_EQ(result.status, 0);
  // Only requests 1 and 4 are answered; each refused line replies with a null id, which is not an
  // integer, so the four refusals go to `other_lines`.
  ASSERT_EQ(result.replies.size(), 2u);
  EXPECT_TRUE(result.replies[1]["ok"].is_string());
  // The refused lines deleted nothing: both seed notes are still there.
  ASSERT_TRUE(result.replies[4]["ok"].is_string());
  EXPECT_EQ(json::parse(result.replies[4]["ok"].get<std::string>()).size(), 2u);
  const std::string refusal =
      R"({"id":null,"err":"invalid request line: expected {\"id\":n,\"cmd\":name,\"args\":value}"})";
  EXPECT_EQ(result.other_lines, (std::vector<std::string>{"database file created", refusal, refusal,
                                                          refusal, refusal}));
}

}  // namespace
