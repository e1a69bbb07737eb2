// The reply of start_study_session, which is written while the cards are read, against the
// run made the plain way from records: every card read first, then the due cards, then the
// new ones, then the whole deck for an empty bag, and the session written through its JSON
// value form. Byte for byte, error texts included, over a table of sessions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/debug_text.h"
#include "crud/models/session/learn_status.h"
#include "crud/models/session/run_selection.h"
#include "crud/models/session/session_commands.h"
#include "session_store.h"

namespace ornifen::models {
namespace {

using database::sql_integer;
using testing_support::run_sync;

// The selection in two passes over all the cards.
Result<void> select_from_records(StudySession& session, std::vector<Card> cards) {
  // Below zero means no limit; otherwise the int32 becomes the room in the bag, so bag size 0
  // leaves no room for any due or new card.
  const std::size_t limit = session.bag_size < 0 ? std::numeric_limits<std::size_t>::max()
                                                 : static_cast<std::size_t>(session.bag_size);
  std::vector<Card> bag;
  // Marks the cards bagged in the first pass, so the second pass never bags a card twice, as it
  // would a NotStarted card that was also due.
  std::vector<bool> in_bag(cards.size(), false);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // By reference: a postponement raises the count in cards itself, and cards become
    // session.cards, so the reply carries the raised count.
    Card& card = cards[i];
    auto status = learn_status_parse(card.learn_status);
    if (!status) {
      // The first card in query order with an unknown status fails the whole selection, whether
      // that card is due or not.
      return Error{"Failed to select cards: unknown learn status " +
                   debug_quoted(card.learn_status) + " of card " + std::to_string(*card.id)};
    }
    // A card is due when its count plus its status weight equals the run number, which the caller
    // has already raised by one; the sum goes through wrapping_add, as the raise does, and the
    // table's case at 2147483647 reaches it.
    if (wrapping_add(card.session_count, learn_status_weight(*status)) != session.session_count) {
      continue;
    }
    // Due cards take the room in query order: with bag size 3 and four due cards, the first three
    // are bagged and the fourth is postponed.
    if (bag.size() < limit) {
      bag.push_back(card);
      in_bag[i] = true;
    } else {
      // Postponed by one run: the raised count makes the card due at the next run instead.
      card.session_count = wrapping_add(card.session_count, 1);
    }
  }
  // New cards only fill the room that the due ones left, in query order; the limit check ends the
  // pass once the bag is full.
  for (std::size_t i = 0; i < cards.size() && bag.size() < limit; ++i) {
    if (!in_bag[i] && cards[i].learn_status == "NotStarted") bag.push_back(cards[i]);
  }
  // Nothing due and nothing new, or no room at all, makes the whole deck the bag; the copy is
  // taken after the postponements, so it shows the raised counts.
  if (bag.empty()) bag = cards;
  session.cards = std::move(cards);
  session.cards_bag = std::move(bag);
  return {};
}

struct SessionCase {
  const char* name;
  std::int32_t session_count;  // as stored; the run is the next one
  std::int32_t bag_size;
  // Rows of (title, hint, description, example, learn_status, session_count), in query order.
  std::string cards;
};

// Each case becomes one session of the same database. The cards text is spliced into an INSERT ...
// SELECT, so it may be a VALUES list or a whole SELECT; an empty text leaves the session without
// cards.
const std::vector<SessionCase> session_cases = {
    {"a new session", 0, 3,
     "VALUES ('A','','a','','NotStarted',0), ('B','','b','','NotStarted',0), "
     "('C','','c','','NotStarted',0), ('D','','d','','NotStarted',0)"},
    {"a bag larger than the deck", 0, 3,
     "VALUES ('A','','a','','NotStarted',0), ('B','','b','','NotStarted',0)"},
    {"due cards beyond the bag are postponed", 1, 3,
     "VALUES ('A','','a','','LowConfidence',1), ('B','','b','','LowConfidence',1), "
     "('C','','c','','LowConfidence',1), ('D','','d','','LowConfidence',1), "
     "('E','','e','','NotStarted',0), ('F','','f','','LowConfidence',1)"},
    {"new cards after the due ones, in query order", 3, 3,
     "VALUES ('N1','','','','NotStarted',0), ('D1','','','','LowConfidence',3), "
     "('N2','','','','NotStarted',0), ('D2','','','','MediumConfidence',2), "
     "('N3','','','','NotStarted',0), ('X','','','','HighConfidence',0)"},
    {"new cards fill the room that the due ones leave", 3, 4,
     "VALUES ('D1','','','','Learned',0), ('N1','','','','NotStarted',0), "
     "('N2','','','','NotStarted',0), ('N3','','','','NotStarted',0), "
     "('D2','','','','HighConfidence',1), ('N4','','','','NotStarted',0)"},
    {"new cards due by their count, one of them postponed", 0, 2,
     "VALUES ('A','','','','NotStarted',1), ('B','','','','NotStarted',0), "
     "('C','','','','NotStarted',1), ('D','','','','NotStarted',1)"},
    {"bag size 0", 0, 0,
     "VALUES ('A','','','','LowConfidence',0), ('B','','','','LowConfidence',0), "
     "('C','','','','NotStarted',0)"},
    {"a negative bag size", 0, -1,
     "VALUES ('A','','','','LowConfidence',0), ('B','','','','NotStarted',0), "
     "('C','','','','Learned',0), ('D','','','','NotStarted',0), "
     "('E','','','','MediumConfidence',-1)"},
    {"nothing due and nothing new", 5, 3,
     "VALUES ('A','','','','Learned',3), ('B','','','','HighConfidence',1), "
     "('C','','','','LowConfidence',0)"},
    {"the run number wraps around", 2147483647, 1,
     "VALUES ('A','','','','LowConfidence',2147483647), "
     "('B','','','','LowConfidence',2147483647), ('C','','','','NotStarted',0)"},
    {"texts with escapes and non-ASCII characters", 0, 2,
     "VALUES ('tab' || char(9) || 'quote\"back\\slash', 'line' || char(10) || char(13) || "
     "char(8) || char(12), char(1) || char(31) || char(127) || '/', 'caf\xc3\xa9 \xe2\x82\xac "
     "\xf0\x9f\x98\x80 ' || char(8232), 'NotStarted', 0), ('', '', '', '', 'NotStarted', 0)"},
    {"an empty session", 0, 3, ""},
    {"a learn status that is NULL", 0, 3,
     "VALUES ('A','','','','NotStarted',0), ('B','','','',NULL,0)"},
    {"the first learn status in query order that names no status", 0, 3,
     "VALUES ('A','','','','NotStarted',0), ('B','','','','notstarted',0), "
     "('C','','','','Bogus',0)"},
    {"an unreadable card after an unknown learn status", 0, 3,
     "VALUES ('A','','','',' NotStarted',0), ('B','','',7,'NotStarted',0)"},
    {"a card text that is not UTF-8", 0, 3,
     "VALUES ('A','','','','NotStarted',0), ('B','',CAST(x'c328' AS TEXT),'','NotStarted',0)"},
    {"a thousand cards of every kind", 6, 20,
     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
     "SELECT 'Question ' || i || ': what is \"this\"?', 'Think of ' || i, "
     "'The answer to ' || i || ' is caf\xc3\xa9.', 'An example for ' || i, "
     "CASE i % 5 WHEN 0 THEN 'NotStarted' WHEN 1 THEN 'LowConfidence' "
     "WHEN 2 THEN 'MediumConfidence' WHEN 3 THEN 'HighConfidence' ELSE 'Learned' END, "
     "i % 9 FROM n"},
};

class StartedRunReply : public testing_support::SessionStore {
 protected:
  std::int32_t make_session(const SessionCase& c) {
    // The case name goes inside double quotes, with a tab and a non-ASCII letter after it, so the
    // title also tests the JSON escapes; a name must hold no single quote, as it sits inside an
    // SQL literal.
    const auto id = sql("INSERT INTO study_sessions (title, session_count, bag_size) VALUES "
                        "('deck \"" +
                            std::string(c.name) + "\"' || char(9) || 'caf\xc3\xa9', ?, ?)",
                        {sql_integer(c.session_count), sql_integer(c.bag_size)})
                        .last_insert_rowid;
    if (!c.cards.empty()) {
      // The SELECT puts the session id before each card row, so the fragment's columns must come
      // in the listed order, title to session_count.
      sql("INSERT INTO cards (session_id, title, hint, description, example, learn_status, "
          "session_count) SELECT ?, * FROM (" +
              c.cards + ")",
          {sql_integer(id)});
    }
    return static_cast<std::int32_t>(id);
  }

  // The run's start time can only come from the reply, so it is passed in; all else is rebuilt
  // from the rows, the session first, then every card, then the selection, so a card that cannot
  // be read fails before any unknown status is seen.
  Result<std::string> reply_from_records(std::int32_t id, const std::string& latest_run) {
    auto sessions = sql("SELECT * FROM study_sessions WHERE id = ?", {sql_integer(id)});
    auto session = study_session_from_row(sessions.rows.at(0));
    if (!session) return std::move(session).error();
    // The stored count is the last finished run; the started run is one past it.
    session->session_count = wrapping_add(session->session_count, 1);
    session->latest_run = latest_run;
    auto cards = read_rows<Card>(sql("SELECT * FROM cards WHERE session_id = ?", {sql_integer(id)}),
                                 &card_from_row);
    if (!cards) return error_with_prefix("Failed to fetch cards: ", cards.error());
    if (auto selected = select_from_records(*session, std::move(cards).value()); !selected) {
      return std::move(selected).error();
    }
    std::string text;
    to_json_value_text(*session, text);
    return text;
  }
};

TEST_F(StartedRunReply, IsTheRecordsFormByteForByte) {
  for (const SessionCase& c : session_cases) {
    SCOPED_TRACE(c.name);
    // A card of another session stands between the sessions' cards.
    sql("INSERT INTO cards (session_id, title, learn_status) VALUES (NULL, 'other', 'Bogus')");
    const std::int32_t id = make_session(c);
    auto reply = run_sync(start_study_session(pool(), id));
    // The reply's start time is read from its JSON; a failed reply has none, and then only the
    // error texts are compared.
    const std::string latest_run =
        reply ? std::string(nlohmann::json::parse(*reply).at("latest_run")) : std::string();
    auto expected = reply_from_records(id, latest_run);
    // Success must agree first; a mismatch stops the loop and prints both texts.
    ASSERT_EQ(reply.ok(), expected.ok()) << (reply ? *reply : reply.error().text) << "\n"
                                         << (expected ? *expected : expected.error().text);
    if (reply) {
      EXPECT_EQ(*reply, *expected);
    } else {
      EXPECT_EQ(reply.error().text, expected.error().text);
    }
  }
}

}  // namespace
}  // namespace ornifen::models
