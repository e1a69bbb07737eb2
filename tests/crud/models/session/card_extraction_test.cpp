// extract_cards over a table of notes: the cards found, the error texts, and the exact progress
// lines and traces of a few representative notes.
#include "crud/models/session/card_extraction.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include "combined_output.h"
#endif

namespace ornifen::models {
namespace {

// One extraction's result, together with everything it wrote to stdout and to stderr, captured
// separately.
struct Output {
  Result<std::vector<RawCard>> result;
  std::string out;
  std::string err;
};

// Starts gtest's stdout and stderr capture, runs extract_cards, then collects both captures. Each
// capture must be collected before another one can start.
Output run(std::string_view markdown) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Result<std::vector<RawCard>> result = extract_cards(markdown);
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  return {std::move(result), std::move(out), std::move(err)};
}

// Expected from the first table of kTwoCardsToml.
const RawCard kFirst{"Capital of France", "Starts with P", "Paris", "Paris is in France"};
// The example comes from a multi-line basic string. TOML drops the newline right after the opening
// quotes, so the text begins with "two".
const RawCard kSecond{"2 + 2", "", "4", "two and two\nmake four"};

const std::string kTwoCardsToml =
    "[[card]]\n"
    "title = \"Capital of France\"\n"
    "hint = \"Starts with P\"\n"
    "description = \"Paris\"\n"
    "example = \"Paris is in France\"\n"
    "\n"
    "[[card]]\n"
    "title = \"2 + 2\"\n"
    "hint = \"\"\n"
    "description = \"4\"\n"
    "example = \"\"\"\n"
    "two and two\n"
    "make four\"\"\"\n";

// Writes the fence, the info string, a newline, the content and a closing fence. The content must
// end with its own newline, or the closing fence lands on its last line.
std::string fenced(std::string_view info, std::string_view content,
                   std::string_view fence = "```") {
  return std::string(fence) + std::string(info) + "\n" + std::string(content) + std::string(fence) +
         "\n";
}

// A four-field [[card]] table whose title is inserted unescaped, so callers pass TOML-escaped
// text. Its first line "[[card]]\n" is 9 characters long, which is why substr(9) yields just the
// key lines.
std::string one_card_toml(std::string_view title) {
  return "[[card]]\ntitle = \"" + std::string(title) +
         "\"\nhint = \"h\"\ndescription = \"d\"\nexample = \"e\"\n";
}

// The card that one_card_toml(title) is expected to produce, for titles that need no escaping.
RawCard one_card(std::string_view title) { return RawCard{std::string(title), "h", "d", "e"}; }

struct FoundCase {
  const char* name;
  std::string markdown;
  std::vector<RawCard> cards;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FoundCase& found, std::ostream* out) { *out << found.name; }

class FindsCards : public ::testing::TestWithParam<FoundCase> {};

// The cards must match in number, content and order of appearance, and the stdout summary must
// report the same count.
TEST_P(FindsCards, ReturnsTheCardsInNoteOrder) {
  Output output = run(GetParam().markdown);
  ASSERT_TRUE(output.result.ok()) << output.result.error().text;
  EXPECT_EQ(*output.result, GetParam().cards);
  EXPECT_NE(output.out.find("Markdown parsing complete, found " +
                            std::to_string(GetParam().cards.size()) + " cards.\n"),
            std::string::npos);
}

// Cases cover info strings (trimmed, references decoded, case kept), container blocks,
// front-matter metadata that hides fences, unclosed fences and CR LF line ends. The name lambda
// turns each case name into the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Notes, FindsCards,
    ::testing::Values(
        FoundCase{"NoCodeBlocks", "# Title\n\nSome *text* and `code`.\n", {}},
        FoundCase{"OtherInfoString", "```rust\n[[card]]\ntitle = 1\n```\n", {}},
        FoundCase{"IndentedBlock", "Text\n\n    [[card]]\n    title = 1\n", {}},
        FoundCase{
            "TwoCards", "Intro\n\n" + fenced("toml", kTwoCardsToml) + "Outro\n", {kFirst, kSecond}},
        FoundCase{"TwoBlocks",
                  fenced("toml", one_card_toml("a")) + "\nbetween\n\n" +
                      fenced("toml", one_card_toml("b"), "~~~~"),
                  {one_card("a"), one_card("b")}},
        FoundCase{"BlanksBeforeInfo", fenced("   toml  ", one_card_toml("a")), {one_card("a")}},
        FoundCase{"TabAfterInfo", fenced("toml\t", one_card_toml("a")), {one_card("a")}},
        FoundCase{
            "CharacterReferenceInInfo", fenced("to&#109;l", one_card_toml("a")), {one_card("a")}},
        FoundCase{"CommentsOnly", fenced("toml", "# nothing here\n# yet\n"), {}},
        FoundCase{"EmptyBlock", fenced("toml", ""), {}},
        FoundCase{"OtherKeyOnly", fenced("toml", "[[deck]]\n" + one_card_toml("x").substr(9)), {}},
        FoundCase{"EmptyArray", fenced("toml", "card = []\n"), {}},
        FoundCase{"InlineArrayOfInlineTables",
                  fenced("toml",
                         "card = [{title = \"a\", hint = \"h\", description = \"d\", example = "
                         "\"e\"}, [\"b\", \"h\", \"d\", \"e\"]]\n"),
                  {one_card("a"), one_card("b")}},
        FoundCase{"FiveElementArray",
                  fenced("toml", "card = [[\"a\", \"h\", \"d\", \"e\", \"extra\"]]\n"),
                  {one_card("a")}},
        FoundCase{
            "ExtraKeysIgnored",
            fenced("toml", one_card_toml("a") + "tags = [\"x\", 1]\n[card.meta]\nlevel = 2\n"),
            {one_card("a")}},
        FoundCase{"CapitalInfoString", fenced("TOML", one_card_toml("a")), {}},
        // The info string is trimmed before its references are decoded: a space written as a
        // reference stays in it.
        FoundCase{"SpaceReferenceBeforeInfo", fenced("&#32;toml", one_card_toml("a")), {}},
        // A raw HTML block (pre, script, style, textarea) ends at the end tag of any of the
        // four, in any case, and the card block after it is found.
        FoundCase{"ScriptEndedByPreEndTag",
                  "<script>\nlet x = 1;\n</pre>\n" + fenced("toml", one_card_toml("a")),
                  {one_card("a")}},
        FoundCase{"PreEndedByCapitalEndTag",
                  "<pre>\ncode\n</PRE>\n" + fenced("toml", one_card_toml("a")),
                  {one_card("a")}},
        // A closing fence may be followed by blanks, a tab among them.
        FoundCase{
            "ClosingFenceFollowedByTab",
            "```toml\n" + one_card_toml("a") + "``` \t\n\n" + fenced("toml", one_card_toml("b")),
            {one_card("a"), one_card("b")}},
        FoundCase{"InfoStringWithFurtherWord", fenced("toml x", one_card_toml("a")), {}},
        FoundCase{"UnclosedFence", "Text\n\n```toml\n" + one_card_toml("a"), {one_card("a")}},
        FoundCase{"BlockQuote",
                  "> Quoted\n>\n> ```toml\n> [[card]]\n> title = \"a\"\n> hint = \"h\"\n"
                  "> description = \"d\"\n> example = \"e\"\n> ```\n",
                  {one_card("a")}},
        FoundCase{"UnclosedInBlockQuote",
                  "> ```toml\n> [[card]]\n> title = \"a\"\n> hint = \"h\"\n> description = \"d\"\n"
                  "> example = \"e\"\n\nafter = \"not toml\n",
                  {one_card("a")}},
        FoundCase{"ListItem",
                  "- item\n- ```toml\n  [[card]]\n  title = \"a\"\n  hint = \"h\"\n"
                  "  description = \"d\"\n  example = \"e\"\n  ```\n",
                  {one_card("a")}},
        FoundCase{"YamlMetadataHidesFence",
                  "---\ntitle: x\n```toml\n" + one_card_toml("hidden") + "```\n---\n" +
                      fenced("toml", one_card_toml("seen")),
                  {one_card("seen")}},
        FoundCase{"YamlMetadataClosedByDots",
                  "---\ntitle: x\n```toml\n" + one_card_toml("hidden") + "```\n...\nText\n",
                  {}},
        FoundCase{"PlusMetadataHidesFence",
                  "+++\ntitle = 'x'\n```toml\n" + one_card_toml("hidden") + "```\n+++\n",
                  {}},
        FoundCase{"BlankLineAfterDashesIsNoMetadata",
                  "---\n\n```toml\n" + one_card_toml("seen") + "```\n---\n",
                  {one_card("seen")}},
        FoundCase{"DashesLaterAreNoMetadata",
                  "Text\n---\n```toml\n" + one_card_toml("seen") + "```\n---\n",
                  {one_card("seen")}},
        FoundCase{"CrLfLineEnds",
                  "#Note\r\n\r\n```toml\r\n[[card]]\r\ntitle = \"a\"\r\nhint = \"h\"\r\n"
                  "description = \"d\"\r\nexample = \"e\"\r\n```\r\n\r\nAfter\r\n",
                  {one_card("a")}},
        FoundCase{"NulCharacterBecomesAReplacementCharacter",
                  fenced("toml", one_card_toml(std::string("a\0b", 3))),
                  {one_card("a\xEF\xBF\xBD"
                            "b")}},
        FoundCase{"NonAsciiTexts", fenced("toml", one_card_toml("café ☕")), {one_card("café ☕")}}),
    [](const ::testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.name); });

// One note whose extraction must fail, and the report expected after the fixed prefix.
struct FailureCase {
  const char* name;
  std::string markdown;
  std::string report;  // the text after "Failed to parse TOML: "
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class RefusesCards : public ::testing::TestWithParam<FailureCase> {};

// On failure only the error comes back, with the fixed prefix, and no summary line is written to
// stdout.
TEST_P(RefusesCards, ReturnsTheErrorReportAlone) {
  Output output = run(GetParam().markdown);
  ASSERT_FALSE(output.result.ok());
  EXPECT_EQ(output.result.error().text, "Failed to parse TOML: " + GetParam().report);
  EXPECT_EQ(output.out.find("Markdown parsing complete"), std::string::npos);
}

// Reports give line and column within the failing block, counting characters. Carets cover the
// faulty span but stop at the line's end, and the gutter widens with the line number's digits. In
// ValidBlockThenFailingBlock the line is 1 because counting restarts in the second block.
INSTANTIATE_TEST_SUITE_P(
    Notes, RefusesCards,
    ::testing::Values(
        FailureCase{"SingleTableInsteadOfArray",
                    fenced("toml", "[card]\ntitle = \"a\"\nhint = \"h\"\n"),
                    "TOML parse error at line 1, column 1\n"
                    "  |\n"
                    "1 | [card]\n"
                    "  | ^^^^^^\n"
                    "invalid type: map, expected a sequence\n"},
        FailureCase{"MissingField",
                    fenced("toml", "[[card]]\ntitle = \"a\"\nhint = \"h\"\ndescription = \"d\"\n"),
                    "TOML parse error at line 1, column 1\n"
                    "  |\n"
                    "1 | [[card]]\n"
                    "  | ^^^^^^^^\n"
                    "missing field `example`\n"},
        FailureCase{
            "IntegerTitle",
            fenced("toml",
                   "[[card]]\ntitle = 5\nhint = \"h\"\ndescription = \"d\"\nexample = \"e\"\n"),
            "TOML parse error at line 2, column 9\n"
            "  |\n"
            "2 | title = 5\n"
            "  |         ^\n"
            "invalid type: integer `5`, expected a string\n"},
        FailureCase{
            "FirstFaultInDocumentOrder",
            fenced("toml", "[[card]]\nexample = 1\nhint = \"h\"\ntitle = 2\ndescription = \"d\"\n"),
            "TOML parse error at line 2, column 11\n"
            "  |\n"
            "2 | example = 1\n"
            "  |           ^\n"
            "invalid type: integer `1`, expected a string\n"},
        FailureCase{"ShortArray", fenced("toml", "card = [[\"a\", \"b\", \"c\"]]\n"),
                    "TOML parse error at line 1, column 9\n"
                    "  |\n"
                    "1 | card = [[\"a\", \"b\", \"c\"]]\n"
                    "  |         ^^^^^^^^^^^^^^^\n"
                    "invalid length 3, expected struct RawCard with 4 elements\n"},
        FailureCase{"CapitalTitle",
                    fenced("toml",
                           "[[card]]\nTitle = \"a\"\nhint = \"h\"\ndescription = \"d\"\n"
                           "example = \"e\"\n"),
                    "TOML parse error at line 1, column 1\n"
                    "  |\n"
                    "1 | [[card]]\n"
                    "  | ^^^^^^^^\n"
                    "missing field `title`\n"},
        FailureCase{"OtherTableBesideCards",
                    fenced("toml", one_card_toml("a") + "[notes]\nx = 1\n"),
                    "TOML parse error at line 6, column 1\n"
                    "  |\n"
                    "6 | [notes]\n"
                    "  | ^^^^^^^\n"
                    "invalid type: map, expected a sequence\n"},
        FailureCase{"StringCard", fenced("toml", "card = [\"a \\\"b\\\"\"]\n"),
                    "TOML parse error at line 1, column 9\n"
                    "  |\n"
                    "1 | card = [\"a \\\"b\\\"\"]\n"
                    "  |         ^^^^^^^^^\n"
                    "invalid type: string \"a \\\"b\\\"\", expected struct RawCard\n"},
        FailureCase{"FloatAndBooleanFields", fenced("toml", "card = [[\"a\", 2.0, true, \"e\"]]\n"),
                    "TOML parse error at line 1, column 15\n"
                    "  |\n"
                    "1 | card = [[\"a\", 2.0, true, \"e\"]]\n"
                    "  |               ^^^\n"
                    "invalid type: floating point `2.0`, expected a string\n"},
        FailureCase{"DateTimeCard", fenced("toml", "card = [1979-05-27T07:32:00Z]\n"),
                    "TOML parse error at line 1, column 9\n"
                    "  |\n"
                    "1 | card = [1979-05-27T07:32:00Z]\n"
                    "  |         ^^^^^^^^^^^^^^^^^^^^\n"
                    "missing field `title`\n"},
        FailureCase{"SyntaxErrorColumnsCountCharacters",
                    fenced("toml", "[[card]]\ntitle = \"été\" x\n"),
                    "TOML parse error at line 2, column 15\n"
                    "  |\n"
                    "2 | title = \"été\" x\n"
                    "  |               ^\n"
                    "Error while parsing key-value pair: expected a comment or whitespace, saw "
                    "'x'\n"},
        // Columns and carets count characters, not bytes, before and under the fault.
        FailureCase{"ColumnAfterWideCharacters",
                    fenced("toml", "card = [[\"é\", \"日本\", 5, \"e\"]]\n"),
                    "TOML parse error at line 1, column 21\n"
                    "  |\n"
                    "1 | card = [[\"é\", \"日本\", 5, \"e\"]]\n"
                    "  |                     ^\n"
                    "invalid type: integer `5`, expected a string\n"},
        FailureCase{"CaretsStopAtTheEndOfALineOfWideCharacters",
                    fenced("toml", "card = [[\"é\", \"日本\",\n\"d\"]]\n"),
                    "TOML parse error at line 1, column 9\n"
                    "  |\n"
                    "1 | card = [[\"é\", \"日本\",\n"
                    "  |         ^^^^^^^^^^^\n"
                    "invalid length 3, expected struct RawCard with 4 elements\n"},
        // A note written with CR LF line ends: the quoted line and its carets leave the CR out.
        FailureCase{"CrLfLineEnds", "```toml\r\ncard = [[\"a\", \"b\",\r\n\"c\"]]\r\n```\r\n",
                    "TOML parse error at line 1, column 9\n"
                    "  |\n"
                    "1 | card = [[\"a\", \"b\",\n"
                    "  |         ^^^^^^^^^^\n"
                    "invalid length 3, expected struct RawCard with 4 elements\n"},
        FailureCase{"TwoDigitLineNumberWidensTheGutter",
                    fenced("toml", std::string(11, '\n') + "card = [{title = \"a\"}]\n"),
                    "TOML parse error at line 12, column 9\n"
                    "   |\n"
                    "12 | card = [{title = \"a\"}]\n"
                    "   |         ^^^^^^^^^^^^^\n"
                    "missing field `hint`\n"},
        FailureCase{"ValidBlockThenFailingBlock",
                    fenced("toml", one_card_toml("a")) + fenced("toml", "card = 7\n"),
                    "TOML parse error at line 1, column 8\n"
                    "  |\n"
                    "1 | card = 7\n"
                    "  |        ^\n"
                    "invalid type: integer `7`, expected a sequence\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// With no code block, stdout holds only the start and summary lines and nothing reaches stderr.
TEST(ExtractCardsOutput, NoteWithoutCodeBlocksWritesOnlyStartAndEnd) {
  Output output = run("Just text.\n");
  EXPECT_EQ(output.out,
            "Starting Markdown parsing...\nMarkdown parsing complete, found 0 cards.\n");
  EXPECT_EQ(output.err, "");
}

// Both the python fence and the indented block are expected to end as blocks with empty content.
// Each yields an empty parse and a no-card trace, so the traces appear twice.
TEST(ExtractCardsOutput, OtherCodeBlockIsReadAsAnEmptyDocument) {
  Output output = run("```python\nprint(1)\n```\n\n    indented\n");
  const std::string block_end = "TOML block ended, accumulated content: \n";
  EXPECT_EQ(output.out, "Starting Markdown parsing...\n" + block_end + block_end +
                            "Markdown parsing complete, found 0 cards.\n");
  // Each trace is written as "[place:line:column] expression = value". Here the expression is a
  // string literal, so it also stands as its own value.
  const std::string traces =
      "[src/crud/models/session:250:25] \"Successfully parsed TOML block\" = \"Successfully parsed "
      "TOML block\"\n"
      "[src/crud/models/session:250:25] &parsed = {}\n"
      "[src/crud/models/session:265:21] \"No 'card' section found in the TOML block\" = \"No "
      "'card' section found in the TOML block\"\n";
  EXPECT_EQ(output.err, traces + traces);
}

// The second block's card array is empty, so it adds no "Processing parsed card" trace. Its other
// table is still shown in the parsed dump.
TEST(ExtractCardsOutput, CardBlockWritesEveryLineAndTrace) {
  Output output = run("Intro\n\n" + fenced("toml", kTwoCardsToml) + "\n" +
                      fenced("toml",
                             "card = []\n[[other]]\ntitle = \"o\"\nhint = \"\"\n"
                             "description = \"\"\nexample = \"\"\n"));
  ASSERT_TRUE(output.result.ok());
  // Each accumulated-content line ends with the block's own final newline plus one more.
  EXPECT_EQ(output.out,
            "Starting Markdown parsing...\n"
            "Found TOML code block, starting to accumulate content...\n"
            "TOML block ended, accumulated content: " +
                kTwoCardsToml +
                "\n"
                "Found TOML code block, starting to accumulate content...\n"
                "TOML block ended, accumulated content: card = []\n[[other]]\ntitle = \"o\"\n"
                "hint = \"\"\ndescription = \"\"\nexample = \"\"\n\n"
                "Markdown parsing complete, found 2 cards.\n");
  const std::string first_card =
      "RawCard {\n"
      "    title: \"Capital of France\",\n"
      "    hint: \"Starts with P\",\n"
      "    description: \"Paris\",\n"
      "    example: \"Paris is in France\",\n"
      "}";
  const std::string second_card =
      "RawCard {\n"
      "    title: \"2 + 2\",\n"
      "    hint: \"\",\n"
      "    description: \"4\",\n"
      "    example: \"two and two\\nmake four\",\n"
      "}";
  // The same trace starts each block's output on stderr.
  const std::string parsed_ok =
      "[src/crud/models/session:250:25] \"Successfully parsed TOML block\" = \"Successfully parsed "
      "TOML block\"\n";
  const std::string processing =
      "[src/crud/models/session:261:25] \"Processing parsed card\" = \"Processing parsed card\"\n";
  // Expected order: parse success, the parsed dump, then a processing trace and a card trace for
  // each card in document order.
  EXPECT_EQ(output.err, parsed_ok +
                            "[src/crud/models/session:250:25] &parsed = {\n"
                            "    \"card\": [\n"
                            "        RawCard {\n"
                            "            title: \"Capital of France\",\n"
                            "            hint: \"Starts with P\",\n"
                            "            description: \"Paris\",\n"
                            "            example: \"Paris is in France\",\n"
                            "        },\n"
                            "        RawCard {\n"
                            "            title: \"2 + 2\",\n"
                            "            hint: \"\",\n"
                            "            description: \"4\",\n"
                            "            example: \"two and two\\nmake four\",\n"
                            "        },\n"
                            "    ],\n"
                            "}\n" +
                            processing + "[src/crud/models/session:261:25] card = " + first_card +
                            "\n" + processing + "[src/crud/models/session:261:25] card = " +
                            second_card + "\n" + parsed_ok +
                            "[src/crud/models/session:250:25] &parsed = {\n"
                            "    \"card\": [],\n"
                            "    \"other\": [\n"
                            "        RawCard {\n"
                            "            title: \"o\",\n"
                            "            hint: \"\",\n"
                            "            description: \"\",\n"
                            "            example: \"\",\n"
                            "        },\n"
                            "    ],\n"
                            "}\n");
}

// A [[deck]] table with card-shaped fields comes first. The two card traces must show cards b and
// c, not the deck entry.
TEST(ExtractCardsOutput, EachCardTraceShowsItsOwnCardWhenAnotherKeyStandsFirst) {
  Output output = run(fenced("toml", "[[deck]]\n" + one_card_toml("a").substr(9) +
                                         one_card_toml("b\\n\\\"quoted\\\"") + one_card_toml("c")));
  ASSERT_TRUE(output.result.ok());
  const std::string card_trace = "[src/crud/models/session:261:25] card = ";
  // The card's debug form as the trace writes it. The title is passed already escaped, so it
  // appears exactly as written in the TOML.
  const auto card_form = [](std::string_view title) {
    return "RawCard {\n    title: \"" + std::string(title) +
           "\",\n    hint: \"h\",\n    description: \"d\",\n    example: \"e\",\n}\n";
  };
  const std::size_t first = output.err.find(card_trace);
  ASSERT_NE(first, std::string::npos) << output.err;
  // Searching again from first + 1 skips the first match and finds the next card trace.
  const std::size_t second = output.err.find(card_trace, first + 1);
  ASSERT_NE(second, std::string::npos) << output.err;
  // rfind(x, 0) == 0 checks that the text after the first trace starts with b's form.
  EXPECT_EQ(output.err.substr(first + card_trace.size()).rfind(card_form("b\\n\\\"quoted\\\""), 0),
            0u)
      << output.err;
  // The second card trace is the last thing written, so the rest of stderr is exactly c's form.
  EXPECT_EQ(output.err.substr(second + card_trace.size()), card_form("c"));
}

// The block text, the card forms and a caller's card list keep their room from one extraction
// to the next on a thread: a later, smaller note must show and yield only its own cards.
TEST(ExtractCardsOutput, AnExtractionAfterALargerOneShowsOnlyItsOwnCards) {
  // 300 cards grow the reused buffers well past what the later notes need.
  std::string many;
  for (int i = 0; i < 300; ++i) many += one_card_toml("card " + std::to_string(i));
  std::vector<RawCard> cards;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(extract_cards_into(fenced("toml", many), cards).ok());
  ASSERT_EQ(cards.size(), 300u);
  // cards is cleared here, and the next call fails in its second block after the first block held
  // a valid card. The list must still be empty afterwards, so no partial result is left behind.
  cards.clear();
  EXPECT_FALSE(
      extract_cards_into(fenced("toml", one_card_toml("kept")) + fenced("toml", "[card]\n"), cards)
          .ok());
  EXPECT_TRUE(cards.empty());
  (void)::testing::internal::GetCapturedStdout();
  (void)::testing::internal::GetCapturedStderr();

  // A fresh extraction on the same thread must report only its own single card on both streams.
  Output output = run(fenced("toml", one_card_toml("last")));
  ASSERT_TRUE(output.result.ok());
  EXPECT_EQ(*output.result, (std::vector<RawCard>{{"last", "h", "d", "e"}}));
  EXPECT_EQ(output.out,
            "Starting Markdown parsing...\n"
            "Found TOML code block, starting to accumulate content...\n"
            "TOML block ended, accumulated content: " +
                one_card_toml("last") + "\nMarkdown parsing complete, found 1 cards.\n");
  const std::string form =
      "RawCard {\n    title: \"last\",\n    hint: \"h\",\n    description: \"d\",\n    example: "
      "\"e\",\n}";
  // 7 is the length of "card = ", so this takes the text of the last card trace.
  EXPECT_EQ(output.err.substr(output.err.rfind("card = ") + 7), form + "\n");
  // The parsed dump must list "last" as the first card, with nothing from the 300-card note ahead
  // of it.
  EXPECT_NE(output.err.find("\"card\": [\n        RawCard {\n            title: \"last\""),
            std::string::npos)
      << output.err;
}

TEST(ExtractCardsOutput, FailingBlockTracesTheReportAndStops) {
  // The first block fails, so the second is never accumulated and no summary is written.
  Output output = run(fenced("toml", "[card]\n") + fenced("toml", one_card_toml("never read")));
  ASSERT_FALSE(output.result.ok());
  EXPECT_EQ(output.out,
            "Starting Markdown parsing...\n"
            "Found TOML code block, starting to accumulate content...\n"
            "TOML block ended, accumulated content: [card]\n\n");
  // The failure trace shows error_report as a quoted string, with its newlines written as \n.
  EXPECT_EQ(output.err,
            "[src/crud/models/session:254:25] \"Failed to parse TOML block\" = \"Failed to parse "
            "TOML block\"\n"
            "[src/crud/models/session:254:25] error_report = \"TOML parse error at line 1, column "
            "1\\n  |\\n1 | [card]\\n  | ^^^^^^\\ninvalid type: map, expected a sequence\\n\"\n");
}

#ifndef _WIN32
// In a terminal or a log that takes both streams, each block's traces stand between its
// progress lines and the next block's.
TEST(ExtractCardsOutput, LinesOfBothStreamsKeepTheirOrderWhenShownTogether) {
  // Two blocks, so the interleaving of streams between blocks can be checked.
  const std::string note = fenced("toml", one_card_toml("a")) + fenced("toml", one_card_toml("b"));
  const Output apart = run(note);
  const std::string together =
      ornifen::testing::combined_output([&] { ASSERT_TRUE(extract_cards(note).ok()); });

  // Searching from just past the first "Found TOML" locates where the second block's stdout
  // starts.
  const std::size_t second_block_out =
      apart.out.find("Found TOML", 1 + apart.out.find("Found TOML"));
  const std::string parsed_ok = "[src/crud/models/session:250:25] \"Successfully parsed";
  // Searching from index 1 skips the first block's success trace at index 0.
  const std::size_t second_block_err = apart.err.find(parsed_ok, 1);
  const std::size_t summary = apart.out.find("Markdown parsing complete");
  ASSERT_NE(second_block_out, std::string::npos);
  ASSERT_NE(second_block_err, std::string::npos);
  ASSERT_NE(summary, std::string::npos);
  // Expected combined text: stdout up to the second block, then the first block's traces, then the
  // second block's stdout up to the summary, then its traces, then the summary.
  EXPECT_EQ(together, apart.out.substr(0, second_block_out) +
                          apart.err.substr(0, second_block_err) +
                          apart.out.substr(second_block_out, summary - second_block_out) +
                          apart.err.substr(second_block_err) + apart.out.substr(summary));
}
#endif

// The sample note that a fresh database holds: its text is the string literal of the second
// seed insert, with the script's CR LF line ends.
TEST(ExtractCardsSeededNote, YieldsItsTwoCards) {
  // ORNIFEN_SOURCE_DIR is a string literal joined to the path. Binary mode keeps the script's CR
  // LF line ends.
  std::ifstream file(ORNIFEN_SOURCE_DIR "/migrations/20240813213139_create_tables.sql",
                     std::ios::binary);
  if (!file) GTEST_SKIP() << "migration script not present";
  std::stringstream script;
  script << file.rdbuf();
  const std::string sql = script.str();
  // begin is the opening quote of the note literal, and end is its closing quote before the
  // following timestamp literal. The + 1 and - 1 below drop both quotes.
  const std::size_t begin = sql.find("'#Sample");
  const std::size_t end = sql.find("', '2024-08-29T13:51:40.931Z'");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string note = sql.substr(begin + 1, end - begin - 1);
  // Makes sure the note really uses CR LF line ends, which is the case this test exists for.
  ASSERT_NE(note.find("\r\n"), std::string::npos);

  // The expected texts are the basic strings written in the script's key lines.
  std::vector<std::string> values;
  // Each match of ` = "` is 4 characters long. The value runs from just after it up to the next
  // double quote.
  for (std::size_t at = note.find(" = \""); at != std::string::npos; at = note.find(" = \"", at)) {
    at += 4;
    values.push_back(note.substr(at, note.find('"', at) - at));
  }
  // Two cards with four fields each, in the order title, hint, description, example as written.
  ASSERT_EQ(values.size(), 8u);

  Output output = run(note);
  ASSERT_TRUE(output.result.ok()) << output.result.error().text;
  EXPECT_EQ(*output.result, (std::vector<RawCard>{{values[0], values[1], values[2], values[3]},
                                                  {values[4], values[5], values[6], values[7]}}));
  EXPECT_NE(output.out.find("Markdown parsing complete, found 2 cards.\n"), std::string::npos);
}

}  // namespace
}  // namespace ornifen::models
