// The row readers on rows that SQLite stores and hands back from a real database file,
// with values written in storage classes that the columns do not declare.
#include <gtest/gtest.h>

#include <string>

#include "crud/models/note/note.h"
#include "crud/models/row_reading.h"
#include "crud/models/session/study_session.h"
#include "test_database.h"

namespace ornifen::models {
namespace {

using testing::sql;

// Each test gets its own fresh database file and pool and starts with no notes.
class RowsFromTheFile : public ::testing::Test {
 protected:
  RowsFromTheFile() : pool_(testing::fresh_database()) { sql(pool_, "DELETE FROM note"); }

  Result<std::vector<Note>> notes() {
    // read_rows applies note_from_row to every row, and any row that fails fails the whole result.
    return read_rows<Note>(sql(pool_, "SELECT * FROM note ORDER BY id"), &note_from_row);
  }
  // favorite and title are spliced in as SQL expressions. The other required columns get fixed
  // values, and labels and the timestamps take the column defaults.
  void insert_note(const std::string& favorite, const std::string& title = "'t'") {
    sql(pool_, "INSERT INTO note (title, text, date, favorite, language) VALUES (" + title +
                   ", '', '', " + favorite + ", 'md')");
  }

  database::DatabasePool pool_;
};

TEST_F(RowsFromTheFile, NoteColumnsByAffinity) {
  // A nonzero integer reads as true.
  insert_note("2");
  insert_note("2.0");     // a whole real becomes INTEGER under numeric affinity
  insert_note("'1'");     // so does a numeric text
  insert_note("0", "5");  // an integer in a TEXT column is stored as text
  // A NULL in labels reads as an empty string.
  sql(pool_, "UPDATE note SET labels = NULL");
  auto read = notes();
  ASSERT_TRUE(read) << read.error().text;
  ASSERT_EQ(read->size(), 4u);
  EXPECT_TRUE((*read)[0].favorite);
  EXPECT_TRUE((*read)[1].favorite);
  EXPECT_TRUE((*read)[2].favorite);
  EXPECT_FALSE((*read)[3].favorite);
  EXPECT_EQ((*read)[3].title, "5");
  EXPECT_EQ((*read)[0].labels, "");
  EXPECT_EQ((*read)[0].created_at.size(), 19u);  // the column default, CURRENT_TIMESTAMP
}

// A favorite stored as REAL, TEXT or BLOB cannot be read as bool. The first row is valid each
// time, yet the query fails with the second row's error.
TEST_F(RowsFromTheFile, OneBadRowFailsTheWholeQuery) {
  const std::pair<std::string, std::string> cases[] = {
      {"1.5",
       "error occurred while decoding column \"favorite\": mismatched types; C++ type "
       "`bool` (as SQL type `BOOLEAN`) is not compatible with SQL type `REAL`"},
      {"'true'",
       "error occurred while decoding column \"favorite\": mismatched types; C++ type "
       "`bool` (as SQL type `BOOLEAN`) is not compatible with SQL type `TEXT`"},
      {"X'01'",
       "error occurred while decoding column \"favorite\": mismatched types; C++ type "
       "`bool` (as SQL type `BOOLEAN`) is not compatible with SQL type `BLOB`"},
  };
  for (const auto& [favorite, expected] : cases) {
    sql(pool_, "DELETE FROM note");
    insert_note("1");
    insert_note(favorite);
    auto read = notes();
    ASSERT_FALSE(read) << favorite;
    EXPECT_EQ(read.error().text, expected);
  }

  sql(pool_, "DELETE FROM note");
  // The blob cast to text holds a byte that is not valid UTF-8 at index 1, which the title decode
  // reports.
  insert_note("0", "CAST(X'61FF' AS TEXT)");
  auto bad_text = notes();
  ASSERT_FALSE(bad_text);
  EXPECT_EQ(bad_text.error().text,
            "error occurred while decoding column \"title\": invalid utf-8 sequence of 1 bytes "
            "from index 1");
  sql(pool_, "DELETE FROM note");
  // 2147483648 fits SQLite's 64-bit integers but not the i32 id, so the read fails on conversion.
  sql(pool_,
      "INSERT INTO note (id, title, text, date, language) VALUES (2147483648, '', '', '', '')");
  auto big = notes();
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().text,
            "error occurred while decoding column \"id\": out of range integral type conversion "
            "attempted");
}

TEST_F(RowsFromTheFile, CardsAndSessions) {
  sql(pool_, "INSERT INTO study_sessions (title) VALUES ('S')");
  sql(pool_, "INSERT INTO cards (session_id, title) VALUES (NULL, 'no session, no status')");
  // The description is given as the number 42, not as text.
  sql(pool_, "INSERT INTO cards (session_id, title, description) VALUES (1, 'Q', 42)");

  auto sessions =
      read_rows<StudySession>(sql(pool_, "SELECT * FROM study_sessions"), &study_session_from_row);
  ASSERT_TRUE(sessions) << sessions.error().text;
  ASSERT_EQ(sessions->size(), 1u);
  EXPECT_EQ((*sessions)[0].id, 1);
  // Only the title was inserted, so bag_size and latest_run come from the table's defaults.
  EXPECT_EQ((*sessions)[0].bag_size, 3);
  ASSERT_TRUE((*sessions)[0].latest_run);
  // The row reader returns no cards, even though a card row refers to session 1.
  EXPECT_TRUE((*sessions)[0].cards.empty());

  auto rows = sql(pool_, "SELECT * FROM cards ORDER BY id");
  auto first = card_from_row(rows.rows[0]);
  ASSERT_TRUE(first) << first.error().text;
  // A NULL session_id gives an empty optional, and learn_status and description read as empty
  // strings for this row.
  EXPECT_FALSE(first->session_id);
  EXPECT_EQ(first->learn_status, "");
  EXPECT_EQ(first->description, "");

  auto second = card_from_row(rows.rows[1]);
  ASSERT_FALSE(second);
  // The value 42 comes back as INTEGER, which the string field rejects with its storage class
  // named.
  EXPECT_EQ(second.error().text,
            "error occurred while decoding column \"description\": mismatched types; C++ type "
            "`std::string` (as SQL type `TEXT`) is not compatible with SQL type `INTEGER`");

  // A row lacking a column the reader needs fails with that column's name.
  auto no_column = card_from_row(sql(pool_, "SELECT id, title FROM cards").rows[0]);
  ASSERT_FALSE(no_column);
  EXPECT_EQ(no_column.error().text, "no column found for name: session_id");
}

}  // namespace
}  // namespace ornifen::models
