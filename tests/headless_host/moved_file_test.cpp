// The database file deleted or replaced under the running host, as backup and sync tools do:
// what was acknowledged before is what a restart finds, and nothing is acknowledged after.
// Also: a few quiet seconds after writes, db.sqlite alone holds them (a copy of it without
// its write-ahead log is whole).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "direct_database.h"
#include "headless_host_process.h"
#include "test_folder.h"

namespace ornifen {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kNotesPerRound = 12;
constexpr std::string_view kRefused =
    "error returned from database: (code: 1032) the database file was moved or deleted while "
    "the program ran; restart the program";

json note_args(const std::string& title) {
  return {{"note",
           {{"id", 0},
            {"title", title},
            {"text", "x"},
            {"date", "d"},
            {"favorite", false},
            {"labels", ""},
            {"language", "md"},
            {"updated_at", "u"},
            {"created_at", "c"}}}};
}

// Saves `kNotesPerRound` notes at once; the titles of those acknowledged, and the replies of
// the others.
struct Round {
  std::set<std::string> acknowledged;
  std::vector<std::string> refusals;
};
Round save_notes(testing_support::HeadlessHostProcess& host, const std::string& prefix) {
  std::vector<json> args;
  for (int i = 0; i < kNotesPerRound; ++i) args.push_back(note_args(prefix + std::to_string(i)));
  const auto replies = host.call_all("note_insert", args);
  Round round;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    if (!replies[i]) {
      ADD_FAILURE() << "no reply";
    } else if (replies[i]->contains("ok")) {
      round.acknowledged.insert(args[i]["note"]["title"].get<std::string>());
    } else {
      round.refusals.push_back((*replies[i])["err"].get<std::string>());
    }
  }
  return round;
}

// The note titles in a copy of `file` alone, without its write-ahead log.
std::set<std::string> titles_in_copy_of(const fs::path& file, const fs::path& copy) {
  fs::remove(copy);
  fs::copy_file(file, copy);
  std::set<std::string> titles;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT title FROM note", -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        titles.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return titles;
}

bool holds_all(const std::set<std::string>& titles, const std::set<std::string>& wanted) {
  for (const auto& title : wanted) {
    if (!titles.count(title)) return false;
  }
  return true;
}

struct Move {
  std::string name;
  std::function<void(const fs::path& file)> act;
  bool keeps_the_earlier_notes;  // false when the user deleted them with the file
  // The earlier notes stand in the log until a checkpoint: gone with the log if it comes first.
  bool wait_for_the_checkpoint;
  // Puts the file back before the restart, which then finds whether a refused write reached it.
  std::function<void(const fs::path& file)> undo = [](const fs::path&) {};
};

TEST(MovedFile, NothingIsAcknowledgedAfterTheFileMovedAndARestartFindsWhatWas) {
  const std::vector<Move> moves = {
      {"deleted", [](const fs::path& file) { fs::remove(file); }, false, false},
      {"replaced by a copy",
       [](const fs::path& file) {
         fs::copy_file(file, file.string() + ".synced");
         fs::rename(file.string() + ".synced", file);
       },
       true, false},
      {"log deleted", [](const fs::path& file) { fs::remove(file.string() + "-wal"); }, true, true},
      {"folder renamed and put back after",
       [](const fs::path& file) {
         fs::rename(file.parent_path(), file.parent_path().string() + ".away");
       },
       true, false,
       [](const fs::path& file) {
         fs::rename(file.parent_path().string() + ".away", file.parent_path());
       }},
  };
  testing::TestFolder folder;
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    const fs::path data_home = folder.path() / move.name;
    const fs::path file = data_home / "com.ornifen.dev" / "db.sqlite";
    const fs::path errors = folder.path() / (move.name + ".stderr");
    std::set<std::string> before;
    {
      testing_support::HeadlessHostProcess host(HEADLESS_HOST_PATH, data_home, errors);
      ASSERT_TRUE(host.started());
      const Round first = save_notes(host, "before ");
      ASSERT_EQ(first.acknowledged.size(), std::size_t{kNotesPerRound});
      before = first.acknowledged;
      if (move.wait_for_the_checkpoint) {
        // A few quiet seconds later db.sqlite alone holds them.
        const fs::path copy = folder.path() / "copy.sqlite";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!holds_all(titles_in_copy_of(file, copy), before) &&
               std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(holds_all(titles_in_copy_of(file, copy), before))
            << "db.sqlite alone does not hold the acknowledged notes";
      }

      move.act(file);
      const Round after = save_notes(host, "after ");
      EXPECT_TRUE(after.acknowledged.empty()) << after.acknowledged.size() << " acknowledged";
      for (const auto& refusal : after.refusals) {
        EXPECT_EQ(refusal, "Failed to save note: " + std::string(kRefused));
      }
      // No connection opened since made a new, empty file in its place.
      if (move.name == "deleted") {
        EXPECT_FALSE(fs::exists(file));
      }
      // Reads are refused as well, the same way.
      auto listed = host.call("note_select", json::object());
      ASSERT_TRUE(listed);
      EXPECT_EQ((*listed)["err"], "Failed to select note: " + std::string(kRefused));
      EXPECT_EQ(host.finish(), 0);
    }
    move.undo(file);
    // One line says so, however many calls were refused.
    const std::string error_text = testing::read_file(errors);
    const std::string line = "the database file \"" + file.string() +
                             "\" was moved or deleted while the program ran; nothing more is "
                             "stored until the program is restarted\n";
    const auto at = error_text.find(line);
    EXPECT_NE(at, std::string::npos) << error_text;
    EXPECT_EQ(error_text.rfind(line), at) << error_text;

    testing_support::HeadlessHostProcess restarted(HEADLESS_HOST_PATH, data_home);
    auto listed = restarted.call("note_select", json::object());
    ASSERT_TRUE(listed && listed->contains("ok")) << (listed ? listed->dump() : "no reply");
    std::set<std::string> found;
    for (const auto& note : json::parse((*listed)["ok"].get<std::string>())) {
      const std::string title = note["title"].get<std::string>();
      if (title.rfind("before ", 0) == 0 || title.rfind("after ", 0) == 0) found.insert(title);
    }
    EXPECT_EQ(found, move.keeps_the_earlier_notes ? before : std::set<std::string>{});
    EXPECT_EQ(restarted.finish(), 0);
    EXPECT_EQ(testing::DirectDatabase(file).value("PRAGMA integrity_check"), "ok");
  }
}

}  // namespace
}  // namespace ornifen
