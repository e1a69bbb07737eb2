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

Row make_row(std::vector<std::pair<std::string, SqlValue>> columns) {
  auto names = std::make_shared<std::vector<std::string>>();
  std::vector<SqlValue> values;
  for (auto& [name, value] : columns) {
    names->push_back(name);
    values.push_back(std::move(value));
  }
  return Row(std::move(names), std::move(values));
}

std::vector<std::pair<std::string, SqlValue>> note_columns() {
  return {{"id", std::int64_t{4}},     {"title", SqlText{"T"}},       {"text", SqlText{"x"}},
          {"date", SqlText{"d"}},      {"favorite", std::int64_t{0}}, {"labels", SqlNull{}},
          {"language", SqlText{"md"}}, {"updated_at", SqlText{"u"}},  {"created_at", SqlText{"c"}}};
}

std::vector<std::pair<std::string, SqlValue>> replaced(
    std::vector<std::pair<std::string, SqlValue>> columns, const std::string& name,
    SqlValue value) {
  for (auto& column : columns) {
    if (column.first == name) column.second = value;
  }
  return columns;
}

TEST(NoteFromRow, ReadsByNameWithNullResults) {
  auto columns = note_columns();
  std::rotate(columns.begin(), columns.begin() + 4, columns.end());  // order does not matter
  columns.emplace_back("extra", SqlBlob{{1, 2}});
  auto note = note_from_row(make_row(columns));
  ASSERT_TRUE(note) << note.error().text;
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
  EXPECT_EQ(*all_null, Note{});

  auto favorite = note_from_row(make_row(replaced(note_columns(), "favorite", std::int64_t{2})));
  ASSERT_TRUE(favorite);
  EXPECT_TRUE(favorite->favorite);
}

TEST(NoteFromRow, FailureTexts) {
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

  auto blob_title = note_from_row(make_row(replaced(note_columns(), "title", SqlBlob{{65}})));
  ASSERT_FALSE(blob_title);
  EXPECT_EQ(blob_title.error().text,
            "error occurred while decoding column \"title\": mismatched types; C++ type "
            "`std::string` (as SQL type `TEXT`) is not compatible with SQL type `BLOB`");

  auto bad_text = note_from_row(make_row(replaced(note_columns(), "text", SqlText{"ok\xff"})));
  ASSERT_FALSE(bad_text);
  EXPECT_EQ(bad_text.error().text,
            "error occurred while decoding column \"text\": invalid utf-8 sequence of 1 bytes "
            "from index 2");

  // The first failing field in declaration order is named, missing columns included.
  auto columns = note_columns();
  columns.erase(columns.begin() + 5);  // labels
  columns.erase(columns.begin() + 2);  // text
  auto missing = note_from_row(make_row(replaced(columns, "language", 5.0)));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "no column found for name: text");
}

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

  auto integer_description = card_from_row(make_row({{"id", std::int64_t{1}},
                                                     {"session_id", SqlNull{}},
                                                     {"title", SqlText{"Q"}},
                                                     {"hint", SqlText{""}},
                                                     {"description", std::int64_t{5}}}));
  ASSERT_FALSE(integer_description);
  EXPECT_EQ(integer_description.error().text,
            "error occurred while decoding column \"description\": mismatched types; C++ type "
            "`std::string` (as SQL type `TEXT`) is not compatible with SQL type `INTEGER`");

  auto session = study_session_from_row(make_row({{"id", std::int64_t{9}},
                                                  {"title", SqlText{"S"}},
                                                  {"session_count", std::int64_t{0}},
                                                  {"bag_size", std::int64_t{3}},
                                                  {"created_at", SqlText{"c"}},
                                                  {"latest_run", SqlNull{}}}));
  ASSERT_TRUE(session) << session.error().text;
  EXPECT_EQ(*session, (StudySession{9, "S", 0, 3, "c", std::nullopt, {}, {}}));
}

TEST(Utf8Failure, NamesTheSequenceAndItsIndex) {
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
  EXPECT_FALSE(utf8_failure("é 日本 😀 \x7f"));
}

}  // namespace
}  // namespace ornifen::models
