// Study runs on a real database file: the bag that start_study_session picks by the spacing
// rule over runs finished one after the other, and what finish_study_session stores.
#include <gtest/gtest.h>

#include <map>

#include "crud/models/session/session_commands.h"
#include "direct_database.h"
#include "faulty_files.h"
#include "session_store.h"

namespace ornifen::models {
namespace {

using testing_support::run_sync;

// rows() gives each row as its columns joined by '|', as the expected lists spell out.
class StudyRuns : public testing_support::SessionStore {
 protected:
  // A session holding new cards with the given titles, in this order.
  std::int32_t make_session(const std::vector<std::string>& titles, int bag_size = 3) {
    // The session's own count is left to the table's default, which the tests below read back as
    // 0.
    const auto id = sql("INSERT INTO study_sessions (title, bag_size) VALUES ('deck', ?)",
                        {database::sql_integer(bag_size)})
                        .last_insert_rowid;
    // Cards are inserted one at a time, so their ids rise in the order of the titles, the order
    // stored_cards sorts by.
    for (const auto& title : titles) {
      sql("INSERT INTO cards (session_id, title, learn_status) VALUES (?, ?, 'NotStarted')",
          {database::sql_integer(id), database::sql_text(title)});
    }
    return static_cast<std::int32_t>(id);
  }

  // The started run as the page reads it from the reply.
  StudySession start(std::int32_t id) {
    // A failed start is reported but not fatal: an empty StudySession comes back, so the test goes
    // on and its later checks show what differs.
    auto started = run_sync(start_study_session(pool(), id));
    EXPECT_TRUE(started.ok()) << started.error().text;
    if (!started.ok()) return StudySession{};
    // The reply is read back from JSON as the page would, so the tests see only what the reply
    // carries.
    auto session = study_session_from_json(nlohmann::json::parse(*started));
    EXPECT_TRUE(session.ok()) << session.error().text;
    return session.ok() ? std::move(session).value() : StudySession{};
  }

  // Rates the bag as the page does and finishes the run.
  void finish(StudySession session, const std::map<std::string, std::string>& ratings) {
    for (Card& card : session.cards_bag) {
      auto rating = ratings.find(card.title);
      ASSERT_NE(rating, ratings.end()) << "unexpected card in the bag: " << card.title;
      // Each bag card takes its rating, and the run's number as its count, as the page does before
      // finishing; a card missing from the map ends the helper at once.
      card.learn_status = rating->second;
      card.session_count = session.session_count;
    }
    ::testing::internal::CaptureStderr();
    // Standard error is captured so that the finish's traces stay out of the test output; they are
    // not checked here.
    auto finished = run_sync(finish_study_session(pool(), std::move(session)));
    ::testing::internal::GetCapturedStderr();
    // A fatal assertion in this helper returns only from the helper; the calling test goes on
    // after it.
    ASSERT_TRUE(finished.ok()) << finished.error().text;
  }

  static std::vector<std::string> titles(const std::vector<Card>& cards) {
    std::vector<std::string> out;
    for (const Card& card : cards) out.push_back(card.title);
    return out;
  }

  std::vector<std::string> stored_cards() {
    return rows("SELECT title, learn_status, session_count FROM cards ORDER BY id");
  }
};

using Titles = std::vector<std::string>;

// Starting a run reckons the bag and the run's time but leaves the session row as stored, so an
// abandoned run gives the next start the same run.
TEST_F(StudyRuns, NewSessionBagsTheFirstNewCardsAndWritesNothing) {
  const auto id = make_session({"A", "B", "C", "D"});
  const auto stored = rows("SELECT * FROM study_sessions");
  // The time comes from SQLite in the same fixed-width form as latest_run, so the string
  // comparisons below order the two in time.
  const auto before = rows("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now')").at(0);
  StudySession run = start(id);
  EXPECT_EQ(run.session_count, 1);
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "B", "C"}));
  EXPECT_EQ(titles(run.cards), (Titles{"A", "B", "C", "D"}));
  ASSERT_TRUE(run.latest_run.has_value());
  EXPECT_GE(*run.latest_run, before);
  // 19 characters, the length of the form that strftime gives above.
  EXPECT_EQ(run.latest_run->size(), 19u);
  EXPECT_EQ(rows("SELECT * FROM study_sessions"), stored);
  // An abandoned run leaves nothing behind: starting again prepares the same run.
  StudySession again = start(id);
  EXPECT_EQ(again.session_count, 1);
  EXPECT_EQ(again.cards_bag, run.cards_bag);
}

TEST_F(StudyRuns, AFinishedRunStoresTheTimeItWasStarted) {
  // A session made long ago: its stored times differ from any time a start can give.
  const auto id = sql("INSERT INTO study_sessions (title, created_at, latest_run) VALUES ('old', "
                      "'2021-06-01 08:00:00', '2021-06-01 08:00:00')")
                      .last_insert_rowid;
  sql("INSERT INTO cards (session_id, title, learn_status) VALUES (?, 'A', 'NotStarted')",
      {database::sql_integer(id)});
  const std::string now_sql = "SELECT strftime('%Y-%m-%d %H:%M:%S', 'now')";
  const auto before = rows(now_sql).at(0);
  // The start time must fall between the two readings taken around the start.
  StudySession run = start(static_cast<std::int32_t>(id));
  const auto after = rows(now_sql).at(0);
  ASSERT_TRUE(run.latest_run.has_value());
  EXPECT_GE(*run.latest_run, before);
  EXPECT_LE(*run.latest_run, after);
  // Kept before the run is moved into finish.
  const std::string started = *run.latest_run;
  finish(std::move(run), {{"A", "HighConfidence"}});
  // The finish stores the time the run was started, as the reply carried it, and leaves created_at
  // as it was.
  EXPECT_EQ(rows("SELECT latest_run, created_at FROM study_sessions"),
            (Titles{started + "|2021-06-01 08:00:00"}));
}

// Fewer cards than the bag's room: each card must still be bagged only once.
TEST_F(StudyRuns, TwoCardsAreBaggedOnceEach) {
  StudySession run = start(make_session({"A", "B"}));
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "B"}));
}

// The expected bags trace the spacing: a card rated LowConfidence comes back one run after it was
// rated, MediumConfidence two, HighConfidence three and Learned four, while new cards fill the
// room that is left.
TEST_F(StudyRuns, FiveRunsFollowTheSpacingRule) {
  const auto id = make_session({"A", "B", "C", "D"});

  StudySession run = start(id);
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "B", "C"}));
  finish(run, {{"A", "LowConfidence"}, {"B", "HighConfidence"}, {"C", "Learned"}});
  EXPECT_EQ(stored_cards(),
            (Titles{"A|LowConfidence|1", "B|HighConfidence|1", "C|Learned|1", "D|NotStarted|0"}));
  EXPECT_EQ(rows("SELECT session_count FROM study_sessions"), (Titles{"1"}));

  run = start(id);
  EXPECT_EQ(run.session_count, 2);
  // Run 2: A, rated LowConfidence in run 1, is due (1 + 1); B and C are not yet, and D, still new,
  // fills the room after it.
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "D"}));
  finish(run, {{"A", "MediumConfidence"}, {"D", "LowConfidence"}});

  run = start(id);
  // Run 3: only D, rated LowConfidence in run 2, is due; A, rated MediumConfidence in run 2, waits
  // until run 4.
  EXPECT_EQ(titles(run.cards_bag), (Titles{"D"}));
  finish(run, {{"D", "LowConfidence"}});

  run = start(id);
  // Run 4: A (2 + 2), B (1 + 3) and D (3 + 1) come due together, listed in card order.
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "B", "D"}));
  finish(run, {{"A", "Learned"}, {"B", "HighConfidence"}, {"D", "MediumConfidence"}});

  run = start(id);
  EXPECT_EQ(run.session_count, 5);
  // Run 5: C, rated Learned in run 1, comes due (1 + 4).
  EXPECT_EQ(titles(run.cards_bag), (Titles{"C"}));
  finish(run, {{"C", "Learned"}});

  // Each card stores the number of the run that last rated it, and the session stores the last
  // finished run.
  EXPECT_EQ(stored_cards(),
            (Titles{"A|Learned|4", "B|HighConfidence|4", "C|Learned|5", "D|MediumConfidence|4"}));
  EXPECT_EQ(rows("SELECT session_count FROM study_sessions"), (Titles{"5"}));
}

TEST_F(StudyRuns, ADueCardWithoutRoomIsPostponedToTheNextRun) {
  const auto id = make_session({"A", "B", "C", "D"});
  // All four cards were rated LowConfidence in run 1, so all are due in run 2, but the bag holds
  // three.
  sql("UPDATE cards SET learn_status = 'LowConfidence', session_count = 1");
  sql("UPDATE study_sessions SET session_count = 1");

  StudySession run = start(id);
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "B", "C"}));
  ASSERT_EQ(run.cards.size(), 4u);
  // The postponed D's count goes from 1 to 2 in the reply, making it due at run 3; the bagged
  // cards keep theirs.
  EXPECT_EQ(run.cards[3].session_count, 2);  // raised in the reply
  EXPECT_EQ(run.cards[0].session_count, 1);
  finish(run, {{"A", "Learned"}, {"B", "Learned"}, {"C", "Learned"}});
  // The finish stores D's raised count, though D was not in the bag.
  EXPECT_EQ(stored_cards(),
            (Titles{"A|Learned|2", "B|Learned|2", "C|Learned|2", "D|LowConfidence|2"}));

  run = start(id);
  EXPECT_EQ(run.session_count, 3);
  // Run 3: D (2 + 1) is due; the other three, rated Learned in run 2, are not.
  EXPECT_EQ(titles(run.cards_bag), (Titles{"D"}));
}

TEST_F(StudyRuns, WithNothingDueTheWholeDeckIsTheBag) {
  const auto id = make_session({"A", "B", "C", "D", "E"});
  // Learned cards at count 3 are due only at run 7 and no card is new, so the bag is empty and
  // falls back to the deck.
  sql("UPDATE cards SET learn_status = 'Learned', session_count = 3");
  StudySession run = start(id);
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(run.cards_bag, run.cards);
}

TEST_F(StudyRuns, BagSizeZeroPostponesEveryDueCardAndBagsTheDeck) {
  const auto id = make_session({"A", "B", "C"}, 0);
  sql("UPDATE cards SET learn_status = 'LowConfidence', session_count = 0 WHERE title != 'C'");
  // With no room, A and B, due at run 1, are postponed and C, though new, is not bagged; the empty
  // bag then becomes the deck, raised counts included.
  StudySession run = start(id);
  ASSERT_EQ(run.cards_bag.size(), 3u);
  EXPECT_EQ(run.cards_bag, run.cards);
  EXPECT_EQ(run.cards[0].session_count, 1);
  EXPECT_EQ(run.cards[1].session_count, 1);
  EXPECT_EQ(run.cards[2].session_count, 0);
}

TEST_F(StudyRuns, NegativeBagSizeSetsNoLimit) {
  StudySession run = start(make_session({"A", "B", "C", "D", "E"}, -1));
  EXPECT_EQ(titles(run.cards_bag), (Titles{"A", "B", "C", "D", "E"}));
}

TEST_F(StudyRuns, StartFailures) {
  auto unknown = run_sync(start_study_session(pool(), 4242));
  ASSERT_FALSE(unknown.ok());
  // A missing session fails with this text; the card failures below check only a prefix, since
  // their texts go on with values of the row.
  EXPECT_EQ(unknown.error().text,
            "Failed to fetch note: no rows returned by a query that expected to return at least "
            "one row");

  const auto id = make_session({"A", "B"});
  // A NULL status counts as an unknown one and is quoted as an empty text.
  sql("UPDATE cards SET learn_status = NULL WHERE title = 'B'");
  auto unnamed = run_sync(start_study_session(pool(), id));
  ASSERT_FALSE(unnamed.ok());
  EXPECT_EQ(
      unnamed.error().text.rfind("Failed to select cards: unknown learn status \"\" of card ", 0),
      0u)
      << unnamed.error().text;

  // The NULL status is cleared first, so the integer description is the only fault left; it fails
  // while the cards are read.
  sql("UPDATE cards SET learn_status = 'NotStarted', description = 7");
  auto unreadable = run_sync(start_study_session(pool(), id));
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().text.rfind(
                "Failed to fetch cards: error occurred while decoding column \"description\": ", 0),
            0u)
      << unreadable.error().text;
}

TEST_F(StudyRuns, AFinishThatFailsPartWayStoresNothingOfIt) {
  // A finish of three cards updates the session, then the cards A, B and C, then commits.
  // The statement that finds the disk full, and which of its steps.
  // The cards traced are those whose update went through.
  struct Case {
    const char* statement;
    std::uint64_t nth;
    const char* error;
    std::size_t traced_cards;
  };
  // The card update fails at its third run, on card C, and the commit at its first.
  const Case cases[] = {
      {"UPDATE cards", 3,  // card C
       "Failed to save card: error returned from database: (code: 13) database or disk is full", 2},
      {"COMMIT", 1,
       "Failed to update study session: error returned from database: (code: 13) database or "
       "disk is full",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("failing statement ") + c.statement);
    const auto id = make_session({"A", "B", "C"});
    const auto session_before = rows(
        "SELECT session_count, latest_run FROM study_sessions WHERE id = " + std::to_string(id));
    StudySession run = start(id);
    ASSERT_EQ(titles(run.cards_bag), (Titles{"A", "B", "C"}));
    for (Card& card : run.cards_bag) {
      card.learn_status = "HighConfidence";
      card.session_count = 1;
    }
    ::testing::internal::CaptureStderr();
    // The planned fault lives only inside the lambda, so it is gone before the checks below run
    // their own statements.
    auto finished = [&] {
      testing::PlannedFaults full({{.sql = c.statement, .result_code = 13, .nth = c.nth}});
      return run_sync(finish_study_session(pool(), run));
    }();
    const std::string traces = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(finished.ok());
    EXPECT_EQ(finished.error().text, c.error);
    // The session's trace comes first in every case, before any card is written.
    EXPECT_EQ(traces.find("[src/crud/models/session:148:5] &session = "), 0u) << traces;
    std::vector<std::string> traced;
    // Each card trace is cut down to its title field, up to the comma that ends it, so the list
    // shows which card updates went through: A and B before C fails, all three before the commit
    // fails.
    for (std::size_t at = traces.find("&card = Card"); at != std::string::npos;
         at = traces.find("&card = Card", at + 1)) {
      const std::size_t title = traces.find("title: ", at);
      traced.push_back(traces.substr(title, traces.find(',', title) - title));
    }
    const std::vector<std::string> all = {"title: \"A\"", "title: \"B\"", "title: \"C\""};
    EXPECT_EQ(traced, std::vector<std::string>(all.begin(), all.begin() + c.traced_cards));
    // Nothing of the failed finish is stored: the session row and all three cards keep the values
    // they had before the start.
    EXPECT_EQ(rows("SELECT session_count, latest_run FROM study_sessions WHERE id = " +
                   std::to_string(id)),
              session_before);
    EXPECT_EQ(rows("SELECT title, learn_status, session_count FROM cards WHERE session_id = " +
                   std::to_string(id) + " ORDER BY id"),
              (Titles{"A|NotStarted|0", "B|NotStarted|0", "C|NotStarted|0"}));
    // The connection is left outside any transaction: the same finish then goes through.
    finish(start(id), {{"A", "Learned"}, {"B", "Learned"}, {"C", "Learned"}});
    EXPECT_EQ(rows("SELECT session_count FROM study_sessions WHERE id = " + std::to_string(id)),
              (Titles{"1"}));
  }
}

TEST_F(StudyRuns, FinishWithAnEmptyBagWritesOnlyTheSession) {
  const auto id = make_session({"A"});
  StudySession run = start(id);
  // With both card lists emptied, the finish can change no card row and traces the session alone.
  run.cards_bag.clear();
  run.cards.clear();
  const auto cards_before = stored_cards();
  ::testing::internal::CaptureStderr();
  auto finished = run_sync(finish_study_session(pool(), run));
  const std::string traces = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(finished.ok()) << finished.error().text;
  EXPECT_EQ(stored_cards(), cards_before);
  EXPECT_EQ(rows("SELECT session_count FROM study_sessions"), (Titles{"1"}));
  // The session in a multi-line form with four-space indents, then the one row that the session
  // update touched.
  EXPECT_EQ(traces,
            "[src/crud/models/session:148:5] &session = StudySession {\n"
            "    id: Some(\n"
            "        " +
                std::to_string(id) +
                ",\n"
                "    ),\n"
                "    title: \"deck\",\n"
                "    session_count: 1,\n"
                "    bag_size: 3,\n"
                "    created_at: \"" +
                run.created_at +
                "\",\n"
                "    latest_run: Some(\n"
                "        \"" +
                *run.latest_run +
                "\",\n"
                "    ),\n"
                "    cards: [],\n"
                "    cards_bag: [],\n"
                "}\n"
                "[src/crud/models/session:149:5] result.rows_affected() = 1\n");
}

TEST_F(StudyRuns, FinishTracesTheSessionThenEachCardOfTheBag) {
  // The title holds quotes and the hint a newline, so the trace's escapes are checked; cards is
  // cleared so that only the bag's card appears.
  const auto id = make_session({"A \"1\""});
  StudySession run = start(id);
  run.cards.clear();
  run.cards_bag.at(0).learn_status = "Learned";
  run.cards_bag.at(0).session_count = 1;
  run.cards_bag.at(0).hint = "line\nend";
  const std::string card_id = std::to_string(*run.cards_bag.at(0).id);
  // Builds one card's trace with every line after the first shifted by indent: nested in the
  // session's bag it gets eight more spaces, alone in its own trace none.
  auto card_form = [&](const std::string& indent) {
    return "Card {\n" + indent + "    id: Some(\n" + indent + "        " + card_id + ",\n" +
           indent + "    ),\n" + indent + "    session_id: Some(\n" + indent + "        " +
           std::to_string(id) + ",\n" + indent + "    ),\n" + indent +
           "    title: \"A \\\"1\\\"\",\n" + indent + "    hint: \"line\\nend\",\n" + indent +
           "    description: \"\",\n" + indent + "    example: \"\",\n" + indent +
           "    learn_status: \"Learned\",\n" + indent + "    session_count: 1,\n" + indent + "}";
  };
  ::testing::internal::CaptureStderr();
  auto finished = run_sync(finish_study_session(pool(), run));
  const std::string traces = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(finished.ok()) << finished.error().text;
  // The session's trace, then for each bag card its own trace and the row count of its update.
  EXPECT_EQ(traces,
            "[src/crud/models/session:148:5] &session = StudySession {\n"
            "    id: Some(\n"
            "        " +
                std::to_string(id) +
                ",\n"
                "    ),\n"
                "    title: \"deck\",\n"
                "    session_count: 1,\n"
                "    bag_size: 3,\n"
                "    created_at: \"" +
                run.created_at +
                "\",\n"
                "    latest_run: Some(\n"
                "        \"" +
                *run.latest_run +
                "\",\n"
                "    ),\n"
                "    cards: [],\n"
                "    cards_bag: [\n"
                "        " +
                card_form("        ") +
                ",\n"
                "    ],\n"
                "}\n"
                "[src/crud/models/session:149:5] result.rows_affected() = 1\n"
                "[src/crud/models/session:159:9] &card = " +
                card_form("") +
                "\n"
                "[src/crud/models/session:160:9] result.rows_affected() = 1\n");
}

TEST_F(StudyRuns, FinishWithoutRunTimeOrIdStoresWhatTheDatabaseAccepts) {
  const auto id = make_session({"A"});
  StudySession run = start(id);
  // Without a start time, the session update breaks the table's NOT NULL rule: the finish fails
  // before any trace is written, and the card keeps its stored values.
  run.latest_run.reset();
  ::testing::internal::CaptureStderr();
  auto no_time = run_sync(finish_study_session(pool(), run));
  const std::string traces = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(no_time.ok());
  EXPECT_EQ(no_time.error().text,
            "Failed to update study session: error returned from database: (code: 1299) NOT NULL "
            "constraint failed: study_sessions.latest_run");
  EXPECT_EQ(traces, "");
  EXPECT_EQ(stored_cards(), (Titles{"A|NotStarted|0"}));

  // The failed finish stored nothing, so starting again gives the same run.
  run = start(id);
  // Without an id, the session update matches no row, yet the finish succeeds: the session's count
  // stays 0 while the card is stored.
  run.id.reset();
  run.cards_bag[0].learn_status = "Learned";
  run.cards_bag[0].session_count = 1;
  ::testing::internal::CaptureStderr();
  auto no_id = run_sync(finish_study_session(pool(), run));
  const std::string no_id_traces = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(no_id.ok()) << no_id.error().text;
  EXPECT_NE(no_id_traces.find("[src/crud/models/session:149:5] result.rows_affected() = 0\n"),
            std::string::npos);
  EXPECT_EQ(rows("SELECT session_count FROM study_sessions"), (Titles{"0"}));
  EXPECT_EQ(stored_cards(), (Titles{"A|Learned|1"}));
}

// The same runs on a file whose writes fail below SQLite.
class StudyRunsOnFailingFile : public StudyRuns {
 protected:
  testing::FaultyFiles files_;  // in place before the fixture's set-up makes the pool
};

TEST_F(StudyRunsOnFailingFile, AFullDiskHalfWayThroughAFinishKeepsTheRunsFinishedBefore) {
  const auto id = make_session({"A", "B", "C", "D"});
  files_.clear();
  finish(start(id), {{"A", "LowConfidence"}, {"B", "HighConfidence"}, {"C", "Learned"}});
  // The first finish, with no fault, gives the count of log writes that a finish makes; the second
  // finish is made to fail at half that many.
  const std::uint64_t writes = files_.seen(testing::FileKind::wal, testing::FileOperation::write);
  ASSERT_GT(writes, 1u);
  const auto session_after_first = rows("SELECT session_count, latest_run FROM study_sessions");
  const auto cards_after_first = stored_cards();

  StudySession second = start(id);
  // Run 2 bags A, rated LowConfidence in run 1, and D, still new.
  ASSERT_EQ(titles(second.cards_bag), (Titles{"A", "D"}));
  for (Card& card : second.cards_bag) {
    card.learn_status = "MediumConfidence";
    card.session_count = second.session_count;
  }
  // A full disk at log write number writes / 2; hits() below shows that the finish reached it.
  files_.plan({testing::FileKind::wal, testing::FileOperation::write, SQLITE_FULL, writes / 2});
  ::testing::internal::CaptureStderr();
  auto failed = run_sync(finish_study_session(pool(), second));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(files_.hits(), 1u);
  files_.clear();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text,
            "Failed to update study session: error returned from database: (code: 13) database or "
            "disk is full");
  // The failed finish left the session and the cards as the first finish stored them.
  EXPECT_EQ(rows("SELECT session_count, latest_run FROM study_sessions"), session_after_first);
  EXPECT_EQ(stored_cards(), cards_after_first);
  // A separate connection on the file sees only what was committed to it.
  testing::DirectDatabase outside(testing::TestFolder::of_running_test() / "db.sqlite");
  EXPECT_EQ(outside.value("SELECT session_count FROM study_sessions"), "1");

  // The run is finished when it is tried again.
  finish(std::move(second), {{"A", "MediumConfidence"}, {"D", "MediumConfidence"}});
  EXPECT_EQ(outside.value("SELECT session_count FROM study_sessions"), "2");
  EXPECT_EQ(stored_cards(), (Titles{"A|MediumConfidence|2", "B|HighConfidence|1", "C|Learned|1",
                                    "D|MediumConfidence|2"}));
}

}  // namespace
}  // namespace ornifen::models
