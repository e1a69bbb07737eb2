// Reading records from result rows: storage-class checks, NULL results, UTF-8 validation
// and the failure texts, on rows built in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crud/models/note/note.h"
#include "crud/models/row_reading.h"
#include "crud/models/session/study_session.h"

namespace ornifen::models {
namespace {

using database::Row;
using database::SqlBlob;
using database::SqlNull;
using database::SqlText;
using database::SqlValue;

// Builds a Row from name/value pairs in the given order: the names go into one shared vector and
// the values are moved out of the pairs. The argument is taken by value, so moving from it never
// touches the caller's vector.
Row make_row(std::vector<std::pair<std::string, SqlValue>> columns) {
  auto names = std::make_shared<std::vector<std::string>>();
  std::vector<SqlValue> values;
  for (auto& [name, value] : columns) {
    names->push_back(name);
    values.push_back(std::move(value));
  }
  return Row(std::move(names), std::move(values));
}

// A row that reads successfully, with one column per Note field. labels is NULL so the
// NULL-to-empty rule is exercised. Most tests start from it and swap a single value.
std::vector<std::pair<std::string, SqlValue>> note_columns() {
  return {{"id", std::int64_t{4}},     {"title", SqlText{"T"}},       {"text", SqlText{"x"}},
          {"date", SqlText{"d"}},      {"favorite", std::int64_t{0}}, {"labels", SqlNull{}},
          {"language", SqlText{"md"}}, {"updated_at", SqlText{"u"}},  {"created_at", SqlText{"c"}}};
}

// Returns a copy in which every column with this name holds the given value. A name that matches
// no column leaves the row as it was, so a misspelt name would silently test the unchanged base
// row.
std::vector<std::pair<std::string, SqlValue>> replaced(
    std::vector<std::pair<std::string, SqlValue>> columns, const std::string& name,
    SqlValue value) {
  // Goes through all columns and does not stop at the first match, so a duplicated name would be
  // replaced everywhere.
  for (auto& column : columns) {
    if (column.first == name) column.second = value;
  }
  return columns;
}

// Columns are looked up by name, so shuffling them and adding an unknown column change nothing. A
// NULL column reads as the field's default value.
TEST(NoteFromRow, ReadsByNameWithNullResults) {
  auto columns = note_columns();
  // Rotating by 4 makes the row start at "favorite" and end with id, title, text, date, so no
  // field sits at its declared position.
  std::rotate(columns.begin(), columns.begin() + 4, columns.end());  // order does not matter
  // A column that no field asks for is expected to be ignored, even though a BLOB would fail as
  // any field here.
  columns.emplace_back("extra", SqlBlob{{1, 2}});
  auto note = note_from_row(make_row(columns));
  ASSERT_TRUE(note) << note.error().text;
  // The expected values follow note_columns: favorite 0 reads as false and the NULL labels read as
  // "".
  EXPECT_EQ(*note, (Note{4, "T", "x", "d", false, "", "md", "u", "c"}));

  auto all_null = note_from_row(make_row({{"id", SqlNull{}},
                                          {"title", SqlNull{}},
                                          {"text", SqlNull{}},
                                          {"date", SqlNull{}},
                                          {"favorite", SqlNull{}},
                                          {"labels", SqlNull{}},
                                          {"language", SqlNull{}},
                                          {"updated_at", SqlNull{}},
                                          {"created_at", SqlNull{}}}));
  ASSERT_TRUE(all_null) << all_null.error().text;
  // With every column NULL the record equals a value-initialised Note, so no NULL column is
  // treated as an error.
  EXPECT_EQ(*all_null, Note{});

  // favorite takes the integer 2 and the test expects true, so the bool is not limited to 0 and 1.
  auto favorite = note_from_row(make_row(replaced(note_columns(), "favorite", std::int64_t{2})));
  ASSERT_TRUE(favorite);
  EXPECT_TRUE(favorite->favorite);
}

// Each failure text names the column and the reason, and the SQL storage class appears in the
// message.
TEST(NoteFromRow, FailureTexts) {
  // Only INTEGER (and NULL) are accepted for the bool field. REAL and TEXT are refused, even a
  // text that spells a boolean.
  const std::pair<SqlValue, std::string> favorite_cases[] = {
      {1.5,
       "error occurred while decoding column \"favorite\": mismatched types; C++ type `bool` (as "
       "SQL type `BOOLEAN`) is not compatible with SQL type `REAL`"},
      {SqlText{"true"},
       "error occurred while decoding column \"favorite\": mismatched types; C++ type `bool` (as "
       "SQL type `BOOLEAN`) is not compatible with SQL type `TEXT`"},
  };
  for (const auto& [value, expected] : favorite_cases) {
    auto note = note_from_row(make_row(replaced(note_columns(), "favorite", value)));
    ASSERT_FALSE(note);
    EXPECT_EQ(note.error().text, expected);
  }

  auto big_id = note_from_row(make_row(replaced(note_columns(), "id", std::int64_t{2147483648})));
  ASSERT_FALSE(big_id);
  EXPECT_EQ(big_id.error().text,
            "error occurred while decoding column \"id\": out of range integral type conversion "
            "attempted");

  // A one-byte BLOB is refused for a string field even though its byte is printable, so BLOBs are
  // never read as text.
  auto blob_title = note_from_row(make_row(replaced(note_columns(), "title", SqlBlob{{65}})));
  ASSERT_FALSE(blob_title);
  EXPECT_EQ(blob_title.error().text,
            "error occurred while decoding column \"title\": mismatched types; C++ type "
            "`std::string` (as SQL type `TEXT`) is not compatible with SQL type `BLOB`");

  // "ok" fills indices 0 and 1, so the broken byte is reported at index 2.
  auto bad_text = note_from_row(make_row(replaced(note_columns(), "text", SqlText{"ok\xff"})));
  ASSERT_FALSE(bad_text);
  EXPECT_EQ(bad_text.error().text,
            "error occurred while decoding column \"text\": invalid utf-8 sequence of 1 bytes "
            "from index 2");

  // The first failing field in declaration order is named, missing columns included.
  auto columns = note_columns();
  // Index 5 (labels) is erased before index 2 (text), so the first erase does not shift the
  // second. language then holds a REAL, which would also fail, but text is declared earlier and is
  // reported first.
  columns.erase(columns.begin() + 5);  // labels
  columns.erase(columns.begin() + 2);  // text
  auto missing = note_from_row(make_row(replaced(columns, "language", 5.0)));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "no column found for name: text");
}

// NULL in an optional column reads as std::nullopt, and NULL in a plain string reads as "". A
// negative count is kept as it is.
TEST(CardAndSessionFromRow, OptionalColumnsAndEmptyLists) {
  auto card = card_from_row(make_row({{"id", std::int64_t{1}},
                                      {"session_id", SqlNull{}},
                                      {"title", SqlText{"Q"}},
                                      {"hint", SqlText{""}},
                                      {"description", SqlText{"A"}},
                                      {"example", SqlText{""}},
                                      {"learn_status", SqlNull{}},
                                      {"session_count", std::int64_t{-3}}}));
  ASSERT_TRUE(card) << card.error().text;
  EXPECT_EQ(*card, (Card{1, std::nullopt, "Q", "", "A", "", "", -3}));

  // This row has no example, learn_status or session_count columns, but the failure names
  // description. Fields are read in declaration order, and reading stops at the first failure.
  auto integer_description = card_from_row(make_row({{"id", std::int64_t{1}},
                                                     {"session_id", SqlNull{}},
                                                     {"title", SqlText{"Q"}},
                                                     {"hint", SqlText{""}},
                                                     {"description", std::int64_t{5}}}));
  ASSERT_FALSE(integer_description);
  EXPECT_EQ(integer_description.error().text,
            "error occurred while decoding column \"description\": mismatched types; C++ type "
            "`std::string` (as SQL type `TEXT`) is not compatible with SQL type `INTEGER`");

  // The row has no columns for the last two StudySession members, and the read succeeds with both
  // left empty.
  auto session = study_session_from_row(make_row({{"id", std::int64_t{9}},
                                                  {"title", SqlText{"S"}},
                                                  {"session_count", std::int64_t{0}},
                                                  {"bag_size", std::int64_t{3}},
                                                  {"created_at", SqlText{"c"}},
                                                  {"latest_run", SqlNull{}}}));
  ASSERT_TRUE(session) << session.error().text;
  EXPECT_EQ(*session, (StudySession{9, "S", 0, 3, "c", std::nullopt, {}, {}}));
}

// Row after row into one record, as a statement's rows are read in place: nothing of an
// earlier row stays behind, and the column positions found from the first row serve the rest.
TEST(RecordsFromRowViews, OneRecordServesRowAfterRow) {
  // The names run in reverse of Note's declaration order, so the positions found for each field
  // cannot match their declared index.
  const std::vector<std::string> names = {
      "created_at", "updated_at", "language", "labels", "favorite", "date", "text", "title", "id"};
  using database::SqlType;
  using database::SqlValueView;
  // A SqlValueView is built as {storage class, integer, real, bytes}. Only the member that matches
  // the class is filled in.
  auto text = [](std::string_view bytes) { return SqlValueView{SqlType::text, 0, 0, bytes}; };
  auto integer = [](std::int64_t value) { return SqlValueView{SqlType::integer, value, 0, {}}; };
  const std::string long_text(100, 'x');
  // The second row is mostly default views, which read like NULL. Its short text follows a
  // 100-character one, so any leftover of the first row's longer strings would show up.
  const std::vector<std::vector<SqlValueView>> rows = {
      {text("c"), text("u"), text("md"), text(long_text), integer(1), text("d"), text(long_text),
       text("T"), integer(7)},
      {{}, {}, {}, {}, {}, {}, text("short"), {}, {}},
      {text("c2"), text("u2"), text("md"), text(""), integer(0), text("d2"), text("t2"), text("T2"),
       integer(2147483647)},
  };
  // The second expected note is all defaults except text. Nothing from the first row carries over
  // into the reused record.
  const Note expected[] = {{7, "T", long_text, "d", true, long_text, "md", "u", "c"},
                           {0, "", "short", "", false, "", "", "", ""},
                           {2147483647, "T2", "t2", "d2", false, "", "md", "u2", "c2"}};
  // The same Note and ColumnPositions are passed on every call. The positions are filled from the
  // first row and then reused for the same names.
  Note note;
  ColumnPositions columns;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto read = note_from_row(database::RowView(names, rows[i]), columns, note);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(note, expected[i]) << i;
  }

  // The same checks and texts as for a copied row; the first failing field in declaration
  // order is named.
  std::vector<SqlValueView> bad = rows[0];
  // Both text and favorite are broken here, and text is named because it is declared before
  // favorite.
  bad[6] = text("ok\xff");               // text
  bad[4] = {SqlType::real, 0, 1.5, {}};  // favorite
  auto failed = note_from_row(database::RowView(names, bad), columns, note);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text,
            "error occurred while decoding column \"text\": invalid utf-8 sequence of 1 bytes "
            "from index 2");
  // -2147483649 is one below the smallest 32-bit signed value. id is the first declared field, so
  // its failure now takes precedence over the text failure.
  bad[8] = integer(-2147483649LL);  // id
  failed = note_from_row(database::RowView(names, bad), columns, note);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text,
            "error occurred while decoding column \"id\": out of range integral type conversion "
            "attempted");

  const std::vector<std::string> without_date = {"id", "title", "text"};
  // A new ColumnPositions is used for the new name list. The read fails at date, the first
  // declared field with no column, even though id, title and text are present.
  ColumnPositions fewer;
  const std::vector<SqlValueView> three = {integer(2), text("T2"), text("t2")};
  failed = note_from_row(database::RowView(without_date, three), fewer, note);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "no column found for name: date");

  // An optional text goes from present to absent and back.
  Card card;
  ColumnPositions card_columns;
  const std::vector<std::string> card_names = {"id",           "session_id",   "title",
                                               "hint",         "description",  "example",
                                               "learn_status", "session_count"};
  // The second row leaves id, session_id and learn_status as default views. They must come back as
  // std::nullopt and "", replacing the first row's values.
  const std::vector<SqlValueView> card_rows[] = {
      {integer(1), integer(2), text("Q"), text("h"), text("A"), text("e"), text("Learned"),
       integer(4)},
      {{}, {}, text("Q2"), text(""), text("A2"), text(""), {}, integer(-1)}};
  const Card expected_cards[] = {{1, 2, "Q", "h", "A", "e", "Learned", 4},
                                 {std::nullopt, std::nullopt, "Q2", "", "A2", "", "", -1}};
  for (std::size_t i = 0; i < 2; ++i) {
    auto read = card_from_row(database::RowView(card_names, card_rows[i]), card_columns, card);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(card, expected_cards[i]) << i;
  }
}

// utf8_failure gives no value for valid input and otherwise the failure text. value_or("valid")
// makes a wrongly accepted input show up in the assertion message.
TEST(Utf8Failure, NamesTheSequenceAndItsIndex) {
  // The index is where the broken sequence begins, after any ASCII before it ("ab" puts it at 2,
  // "a" at 1). "incomplete" is expected when the input ends in the middle of a sequence.
  const std::pair<std::string, std::string> cases[] = {
      {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xc0\x80", "invalid utf-8 sequence of 1 bytes from index 2"},    // overlong
      {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"\xe2\x82x", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"a\xf0\x9f\x98x", "invalid utf-8 sequence of 3 bytes from index 1"},
      {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // > U+10FFFF
      {"ok\xe2\x82", "incomplete utf-8 byte sequence from index 2"},
      {"\xf0", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(utf8_failure(bytes).value_or("valid"), expected) << expected;
  }
  // Accented, CJK and emoji characters, together with an ASCII control character, all pass.
  EXPECT_FALSE(utf8_failure("é 日本 😀 \x7f"));
}

}  // namespace
}  // namespace ornifen::models
