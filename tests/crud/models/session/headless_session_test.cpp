// The session commands as the page reaches them: JSON calls to the headless host on a fresh
// database, then the rows the calls left in its database file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "headless_host_process.h"
#include "session_store.h"

namespace ornifen::testing_support {
namespace {

using nlohmann::json;

// Each test gets a fresh folder as the host's data home. rows() reads the database file the host
// keeps under it, and the tests call it only after host.finish().
class HeadlessSessions : public ::testing::Test {
 protected:
  // The rows of a query on the host's database file, one "a|b|c" text per row.
  std::vector<std::string> rows(const std::string& query) {
    auto pool = run_sync(
        database::DatabasePool::connect({(data_home_ / "com.ornifen.dev" / "db.sqlite").string()}));
    // A failed connect records a failure and returns no rows, so the caller's row comparison then
    // fails instead of crashing.
    if (!pool) {
      ADD_FAILURE() << pool.error().text;
      return {};
    }
    return rows_of(ornifen::testing::sql(*pool, query));
  }

  ornifen::testing::TestFolder folder_;
  // folder_ is declared first, so it already exists when this initialiser reads its path.
  std::filesystem::path data_home_ = folder_.path();
};

TEST_F(HeadlessSessions, SampleNoteBecomesASessionWhoseFirstRunIsStored) {
  HeadlessHostProcess host(ORNIFEN_HEADLESS_HOST, data_home_);
  ASSERT_TRUE(host.started());

  auto created = host.call("create_study_session", {{"id", 2}});
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(*created, (json{{"id", 1}, {"ok", true}}));
  // The progress output must report two cards; cards_bag below is checked to hold two.
  EXPECT_NE(host.progress().find("Markdown parsing complete, found 2 cards.\n"), std::string::npos);

  auto listed = host.call("session_select", json::object());
  ASSERT_TRUE(listed.has_value() && (*listed)["ok"].is_string()) << listed->dump();
  // session_select returns its list as a JSON string inside "ok", so that string is parsed a
  // second time.
  const json sessions = json::parse((*listed)["ok"].get<std::string>());
  ASSERT_EQ(sessions.size(), 1u);
  const int session_id = sessions[0]["id"];
  // rfind with position 0 succeeds only at 0, so this checks the title's prefix.
  EXPECT_EQ(
      sessions[0]["title"].get<std::string>().rfind("New Note @ Aug 29, 2024, 10:51:40 AM - ", 0),
      0u);
  EXPECT_EQ(sessions[0]["cards"], json::array());

  auto started = host.call("start_study_session", {{"id", session_id}});
  ASSERT_TRUE(started.has_value() && started->contains("ok")) << started->dump();
  json run = (*started)["ok"];
  EXPECT_EQ(run["session_count"], 1);
  ASSERT_EQ(run["cards_bag"].size(), 2u);
  // On the first run, the bag holds exactly the session's cards.
  EXPECT_EQ(run["cards_bag"], run["cards"]);
  const std::string latest_run = run["latest_run"];

  // The run is sent back with these statuses, and the final cards rows are checked for the same
  // values.
  run["cards_bag"][0]["learn_status"] = "LowConfidence";
  run["cards_bag"][0]["session_count"] = 1;
  run["cards_bag"][1]["learn_status"] = "Learned";
  run["cards_bag"][1]["session_count"] = 1;
  auto finished = host.call("finish_study_session", {{"session", run}});
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ((*finished)["ok"], nullptr) << finished->dump();

  // The only session is session_id, so the next id finds no note.
  auto unknown = host.call("start_study_session", {{"id", session_id + 1}});
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ((*unknown)["err"],
            "Failed to fetch note: no rows returned by a query that expected to return at least "
            "one row");
  EXPECT_EQ(host.finish(), 0);

  EXPECT_EQ(rows("SELECT id FROM note ORDER BY id"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(rows("SELECT id, session_count, bag_size, latest_run FROM study_sessions"),
            (std::vector<std::string>{std::to_string(session_id) + "|1|3|" + latest_run}));
  const std::string prefix = std::to_string(session_id) + "|";
  EXPECT_EQ(rows("SELECT session_id, learn_status, session_count FROM cards ORDER BY id"),
            (std::vector<std::string>{prefix + "LowConfidence|1", prefix + "Learned|1"}));
}

TEST_F(HeadlessSessions, DeletingASessionDeletesItsCards) {
  HeadlessHostProcess host(ORNIFEN_HEADLESS_HOST, data_home_);
  ASSERT_TRUE(host.started());
  // Two sessions are made from the same note.
  ASSERT_EQ(host.call("create_study_session", {{"id", 2}}).value_or(json())["ok"], true);
  ASSERT_EQ(host.call("create_study_session", {{"id", 2}}).value_or(json())["ok"], true);
  const json sessions =
      json::parse(host.call("session_select", nullptr).value_or(json())["ok"].get<std::string>());
  ASSERT_EQ(sessions.size(), 2u);
  // The test takes the first listed session as the newest.
  const int newest = sessions[0]["id"];
  const int oldest = sessions[1]["id"];

  // The reply counts deleted sessions: 1 the first time, 0 on a repeat.
  EXPECT_EQ(host.call("session_delete", {{"id", newest}}).value_or(json())["ok"], 1);
  EXPECT_EQ(host.call("session_delete", {{"id", newest}}).value_or(json())["ok"], 0);
  // A string id is refused with a type error, so nothing is deleted.
  auto refused = host.call("session_delete", {{"id", "1"}});
  EXPECT_EQ(refused.value_or(json())["err"],
            "invalid args `id` for command `session_delete`: invalid type: string \"1\", expected "
            "i64");
  EXPECT_EQ(host.finish(), 0);

  // Only the older session and its cards remain.
  EXPECT_EQ(rows("SELECT id FROM study_sessions"),
            (std::vector<std::string>{std::to_string(oldest)}));
  EXPECT_EQ(rows("SELECT DISTINCT session_id FROM cards"),
            (std::vector<std::string>{std::to_string(oldest)}));
}

}  // namespace
}  // namespace ornifen::testing_support
