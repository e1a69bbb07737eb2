// The multi-line debug form of the records and the quoting of texts inside it.
#include <gtest/gtest.h>

#include <string>

#include "common/debug_text.h"
#include "crud/models/note/note.h"
#include "crud/models/session/study_session.h"

namespace ornifen::models {
namespace {

TEST(DebugForm, StudySessionWithNestedCard) {
  // The aggregate's fields run id, title, session_count, bag_size, created_at, latest_run, cards,
  // cards_bag, as the expected form lists them. The optional id prints as Some( with its value on
  // its own line, four spaces deeper, then ),.
  StudySession session{7, "Week 1", 2, 3, "2024-09-01 08:00:00", std::nullopt, {}, {}};
  // The card goes into cards_bag, not cards, so cards shows as an empty [] on one line and the bag
  // as a bracketed list whose element ends with },.
  session.cards_bag.push_back(Card{12, 7, "Q", "", "A", "", "NotStarted", 0});
  EXPECT_EQ(study_session_debug(session),
            "StudySession {\n"
            "    id: Some(\n"
            "        7,\n"
            "    ),\n"
            "    title: \"Week 1\",\n"
            "    session_count: 2,\n"
            "    bag_size: 3,\n"
            "    created_at: \"2024-09-01 08:00:00\",\n"
            "    latest_run: None,\n"
            "    cards: [],\n"
            "    cards_bag: [\n"
            "        Card {\n"
            "            id: Some(\n"
            "                12,\n"
            "            ),\n"
            "            session_id: Some(\n"
            "                7,\n"
            "            ),\n"
            "            title: \"Q\",\n"
            "            hint: \"\",\n"
            "            description: \"A\",\n"
            "            example: \"\",\n"
            "            learn_status: \"NotStarted\",\n"
            "            session_count: 0,\n"
            "        },\n"
            "    ],\n"
            "}");
}

TEST(DebugForm, NoteAndPresentOptionalText) {
  // Note's id is a plain integer, written without Some(. The title mixes a tab and a quote, which
  // are escaped, with é, which stands as it is.
  Note note{-1, "tab\t quote\" é", "line\nnext", "d", true, "", "markdown", "u", "c"};
  EXPECT_EQ(note_debug(note),
            "Note {\n"
            "    id: -1,\n"
            "    title: \"tab\\t quote\\\" é\",\n"
            "    text: \"line\\nnext\",\n"
            "    date: \"d\",\n"
            "    favorite: true,\n"
            "    labels: \"\",\n"
            "    language: \"markdown\",\n"
            "    updated_at: \"u\",\n"
            "    created_at: \"c\",\n"
            "}");

  // A default session has latest_run unset. Setting only it checks that a present optional text is
  // wrapped in Some( with the quoted text one level deeper, without comparing the rest of the
  // form.
  StudySession session;
  session.latest_run = "now";
  const std::string debug = study_session_debug(session);
  EXPECT_NE(debug.find("    latest_run: Some(\n        \"now\",\n    ),\n"), std::string::npos)
      << debug;
}

// A short record's form is written whole and a long one field by field: both give the same
// form, at every indentation.
TEST(DebugForm, ShortAndLongRecordsAlike) {
  // About 20 000 bytes of quotes, tabs, precomposed and combining accents, and newlines, so the
  // session is long enough to be written field by field. The short title keeps the record on the
  // whole-record path.
  std::string long_text;
  while (long_text.size() < 20'000) long_text += "a \"quoted\"\tcaf\xc3\xa9 e\xcc\x81\n";
  for (const std::string& text : {std::string("Q \"1\""), long_text}) {
    // The same text fills title and latest_run here, and the card's title and description below.
    // Every place a text stands, at indentation four, eight and twelve, is compared against one
    // debug_quoted result.
    StudySession session{7, text, 2, 3, "c", text, {}, {}};
    // A card without id prints id: None on one line; the negative session_count checks that signed
    // counts keep their minus sign.
    session.cards.push_back(Card{std::nullopt, 7, text, "h", text, "", "Learned", -5});
    const std::string quoted = debug_quoted(text);
    EXPECT_EQ(study_session_debug(session),
              "StudySession {\n"
              "    id: Some(\n"
              "        7,\n"
              "    ),\n"
              "    title: " +
                  quoted +
                  ",\n"
                  "    session_count: 2,\n"
                  "    bag_size: 3,\n"
                  "    created_at: \"c\",\n"
                  "    latest_run: Some(\n"
                  "        " +
                  quoted +
                  ",\n"
                  "    ),\n"
                  "    cards: [\n"
                  "        Card {\n"
                  "            id: None,\n"
                  "            session_id: Some(\n"
                  "                7,\n"
                  "            ),\n"
                  "            title: " +
                  quoted +
                  ",\n"
                  "            hint: \"h\",\n"
                  "            description: " +
                  quoted +
                  ",\n"
                  "            example: \"\",\n"
                  "            learn_status: \"Learned\",\n"
                  "            session_count: -5,\n"
                  "        },\n"
                  "    ],\n"
                  "    cards_bag: [],\n"
                  "}")
        << text.size();
    // 2147483647 is the largest 32-bit signed value, so the widest id is written in full in both
    // the short and the long round.
    Note note{2147483647, text, text, "d", false, "", "markdown", "u", "c"};
    EXPECT_EQ(note_debug(note),
              "Note {\n"
              "    id: 2147483647,\n"
              "    title: " +
                  quoted +
                  ",\n"
                  "    text: " +
                  quoted +
                  ",\n"
                  "    date: \"d\",\n"
                  "    favorite: false,\n"
                  "    labels: \"\",\n"
                  "    language: \"markdown\",\n"
                  "    updated_at: \"u\",\n"
                  "    created_at: \"c\",\n"
                  "}")
        << text.size();
  }
}

TEST(DebugQuoted, EscapesUnprintableAndCombiningCharacters) {
  // The explicit length 11 keeps the trailing NUL, where the C string literal alone would end; NUL
  // is expected as \0.
  const std::pair<std::string, std::string> cases[] = {
      {"plain 'text' / ok", "\"plain 'text' / ok\""},
      {std::string("\\ \" \n \r \t \0", 11), R"("\\ \" \n \r \t \0")"},
      {"\x1f\x7f\x01", R"("\u{1f}\u{7f}\u{1}")"},
      {"é ü 日本 😀", "\"é ü 日本 😀\""},
      {"e\xcc\x81", R"("e\u{301}")"},                                     // combining acute accent
      {"\xc2\xa0|\xc2\xad|\xe2\x80\x8b", R"("\u{a0}|\u{ad}|\u{200b}")"},  // spaces, format
      {"\xe2\x80\xa8\xee\x80\x80", R"("\u{2028}\u{e000}")"},  // line separator, private use
      {"\xcd\xb8", R"("\u{378}")"},                           // unassigned
      {"bad \xff byte", R"("bad \xff byte")"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(debug_quoted(text), expected) << expected;
}

// Plain runs are skipped eight bytes at a time: a character that needs attention must be found
// at every position within a word and in a short tail, in short texts and in long ones.
TEST(DebugQuoted, FindsEachEscapeWhereverItStands) {
  // Each special byte sequence with its expected form. é and the emoji map to themselves, so for
  // them the check is that a multi-byte character met inside a plain run is copied whole and
  // nothing around it shifts.
  const std::pair<std::string, std::string> specials[] = {
      {"\"", R"(\")"},
      {"\\", R"(\\)"},
      {"\n", R"(\n)"},
      {"\x01", R"(\u{1})"},
      {"\x7f", R"(\u{7f})"},
      {"\xff", R"(\xff)"},
      {"\xcc\x81", R"(\u{301})"},
      {"é", "é"},
      {"😀", "😀"},
      {std::string(1, '\0'), R"(\0)"},
  };
  // In the 19-byte text the special stands at positions 0 to 19, through every slot of two
  // eight-byte words, the three-byte tail and the very end. In the 1500-byte text it sits in the
  // last 20 positions, after a long plain run.
  for (const std::size_t length : {std::size_t{19}, std::size_t{1500}}) {
    for (const auto& [special, form] : specials) {
      for (std::size_t at = 0; at < 20; ++at) {
        // For length 1500 and at 5, position is 1485: 1485 a's, the special, then 15 b's.
        const std::size_t position = length == 19 ? at : length - 20 + at;
        const std::string before(position, 'a');
        const std::string after(length - position, 'b');
        // Only the special changes form between the surrounding a's and b's, inside the added
        // double quotes.
        EXPECT_EQ(debug_quoted(before + special + after), '"' + before + form + after + '"')
            << form << " at " << position << " of " << length;
      }
    }
  }
}

}  // namespace
}  // namespace ornifen::models
