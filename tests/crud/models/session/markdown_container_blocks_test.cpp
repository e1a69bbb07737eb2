// extract_cards on notes whose code blocks stand in footnote definitions (the older syntax: no
// indentation, ended by a blank line) and definition lists (": " items indented like list
// items): which blocks are code, with what content, and which lines stay paragraph text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "crud/models/session/card_extraction.h"

namespace ornifen::models {
namespace {

std::string card_toml(std::string_view title) {
  return "[[card]]\ntitle = \"" + std::string(title) +
         "\"\nhint = \"h\"\ndescription = \"d\"\nexample = \"e\"\n";
}

RawCard card(std::string_view title) { return RawCard{std::string(title), "h", "d", "e"}; }

// Every line of `text` with `prefix` in front.
std::string prefixed(std::string_view prefix, std::string_view text) {
  std::string out;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = text.find('\n', begin);
    out += std::string(prefix) + std::string(text.substr(begin, end + 1 - begin));
    begin = end + 1;
  }
  return out;
}

std::string with_crlf(std::string_view text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// One code block as the progress lines show it.
struct Block {
  bool card_block;
  std::string content;
};

struct ContainerCase {
  const char* name;
  std::string markdown;
  std::vector<Block> blocks;
  std::vector<RawCard> cards;
};

void PrintTo(const ContainerCase& found, std::ostream* out) { *out << found.name; }

std::string expected_progress(const ContainerCase& found) {
  std::string out = "Starting Markdown parsing...\n";
  for (const Block& block : found.blocks) {
    if (block.card_block) out += "Found TOML code block, starting to accumulate content...\n";
    out += "TOML block ended, accumulated content: " + block.content + "\n";
  }
  return out + "Markdown parsing complete, found " + std::to_string(found.cards.size()) +
         " cards.\n";
}

class CardBlocksInContainers : public testing::TestWithParam<ContainerCase> {};

TEST_P(CardBlocksInContainers, AreFoundWithTheirOwnText) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const Result<std::vector<RawCard>> result = extract_cards(GetParam().markdown);
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.ok()) << result.error().text;
  EXPECT_EQ(*result, GetParam().cards);
  EXPECT_EQ(out, expected_progress(GetParam()));
}

const std::string kCardA = card_toml("a");
const std::string kCardB = card_toml("b");

INSTANTIATE_TEST_SUITE_P(
    Notes, CardBlocksInContainers,
    testing::Values(
        // The definition's lines need the two columns of ": "; the block's text comes without
        // them.
        ContainerCase{"DefinitionItem",
                      "Term\n: ```toml\n" + prefixed("  ", kCardA) + "  ```\n",
                      {{true, kCardA}},
                      {card("a")}},
        ContainerCase{"LooseDefinitionWithWideMarker",
                      "Term\n\n:   ~~~toml\n" + prefixed("    ", kCardA) + "    ~~~\n\nAfter\n",
                      {{true, kCardA}},
                      {card("a")}},
        // An older-syntax footnote needs no indentation; the blank after the colon is the
        // fence's own indentation, taken off each content line.
        ContainerCase{"FootnoteDefinition",
                      "x[^1]\n\n[^1]: ```toml\n" + kCardA + "```\n",
                      {{true, kCardA}},
                      {card("a")}},
        ContainerCase{"FootnoteDefinitionWithIndentedLines",
                      "x[^1]\n\n[^1]: ```toml\n" + prefixed("    ", kCardA) + "   ```\n",
                      {{true, prefixed("   ", kCardA)}},
                      {card("a")}},
        ContainerCase{"FootnoteContentOnTheNextLine",
                      "x[^note]\n\n[^note]:\n```toml\n" + kCardA + "```\n",
                      {{true, kCardA}},
                      {card("a")}},
        ContainerCase{"DefinitionInListItem",
                      "- Term\n  : ```toml\n" + prefixed("    ", kCardA) + "    ```\n- next\n",
                      {{true, kCardA}},
                      {card("a")}},
        ContainerCase{"DefinitionInBlockQuote",
                      "> Term\n> : ```toml\n" + prefixed(">   ", kCardA) + ">   ```\n",
                      {{true, kCardA}},
                      {card("a")}},
        ContainerCase{"FootnoteInListItem",
                      "- x[^1]\n\n  [^1]: ```toml\n" + prefixed("  ", kCardA) + "  ```\n",
                      {{true, kCardA}},
                      {card("a")}},
        ContainerCase{"FootnoteInBlockQuote",
                      "> x[^1]\n>\n> [^1]: ```toml\n" + prefixed("> ", kCardA) + "> ```\n",
                      {{true, kCardA}},
                      {card("a")}},
        // Without definition lists the fence on the ": " line would be paragraph text, and the
        // indented closing fence would open a block that swallows the second card block.
        ContainerCase{"DefinitionBlockThenTopLevelBlock",
                      "Term\n: ```toml\n" + prefixed("  ", kCardA) + "  ```\n\nText\n\n```toml\n" +
                          kCardB + "```\n",
                      {{true, kCardA}, {true, kCardB}},
                      {card("a"), card("b")}},
        // The blank line ends the footnote, so the second block stands outside it.
        ContainerCase{"FootnoteBlockThenTopLevelBlock",
                      "x[^1]\n\n[^1]: ```toml\n" + kCardA + "```\n\n```toml\n" + kCardB + "```\n",
                      {{true, kCardA}, {true, kCardB}},
                      {card("a"), card("b")}},
        // A closing fence without the definition's indentation is outside the definition: the
        // card block ends there and the fence opens a block of its own, which reads on up to
        // the next bare fence.
        ContainerCase{
            "UnindentedFenceLeavesTheDefinition",
            "Term\n: ```toml\n" + prefixed("  ", kCardA) + "```\n\n```toml\n" + kCardB + "```\n",
            {{true, kCardA}, {false, ""}},
            {card("a")}},
        ContainerCase{"CrLfInDefinitionAndFootnote",
                      with_crlf("Term\n: ```toml\n" + prefixed("  ", kCardA) +
                                "  ```\n\nx[^1]\n\n[^1]: ```toml\n" + kCardB + "```\n"),
                      {{true, kCardA}, {true, kCardB}},
                      {card("a"), card("b")}},
        // Lines that the definition makes paragraph text, not an indented code block.
        ContainerCase{"IndentedLinesInDefinitionAreText",
                      "Term\n:   first\n\n    [[card]]\n    title = 1\n",
                      {},
                      {}},
        ContainerCase{"MarkerWithoutTermIsText", ": ```toml\nline\n", {}, {}},
        // A table is no term: the ": " line is one of its rows, and the indented fence that
        // ends the rows opens a block of its own.
        ContainerCase{"MarkerAfterTableIsText",
                      "a | b\n--|--\n: ```toml\n" + prefixed("  ", kCardA) + "  ```\n",
                      {{false, ""}},
                      {}},
        // A blank line and then an unindented line end the footnote; an indented code block
        // at the top level is still no card block.
        ContainerCase{
            "FootnoteEndsAtBlankLine", "[^1]: text\n\n    [[card]]\n", {{false, ""}}, {}}),
    [](const testing::TestParamInfo<ContainerCase>& info) { return std::string(info.param.name); });

// A closing fence indented four columns is content in a footnote, as in any block: the card
// block reads on to the end of the note and is no valid TOML.
TEST(CardBlocksInContainers, FootnoteFenceIndentedFourIsContent) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const Result<std::vector<RawCard>> result =
      extract_cards("x[^1]\n\n[^1]: ```toml\n" + prefixed("    ", kCardA) + "    ```\n");
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().text.starts_with("Failed to parse TOML: TOML parse error at line 6"))
      << result.error().text;
  EXPECT_NE(out.find("accumulated content: " + prefixed("   ", kCardA) + "   ```\n"),
            std::string::npos)
      << out;
}

// Tabs in a card's text. A code block's content keeps its tabs as they stand; only the
// indentation that a container or the fence takes comes off, and a tab that is only partly
// taken leaves the rest of its width as spaces (tabs stop every four columns).
struct TabCase {
  const char* name;
  std::string first_prefix;   // before the opening fence: container markers, fence indentation
  std::string line_prefix;    // before every other line of the block
  std::string example_lines;  // the lines of the example string as written, each ending "\n"
  std::string example;        // the example as stored (its closing quotes have the line prefix)
};

void PrintTo(const TabCase& found, std::ostream* out) { *out << found.name; }

class TabsInCardBlocks : public testing::TestWithParam<TabCase> {};

TEST_P(TabsInCardBlocks, AreKeptWhereNoIndentationTakesThem) {
  const TabCase& tab = GetParam();
  const std::string lines =
      "[[card]]\ntitle = \"t\"\nhint = \"h\"\ndescription = \"d\"\n"
      "example = \"\"\"\n" +
      tab.example_lines + "\"\"\"\n";
  // A footnote needs its reference, a definition its term.
  const std::string before = tab.first_prefix.starts_with("[^")  ? "x[^1]\n\n"
                             : tab.first_prefix.starts_with(":") ? "Term\n"
                                                                 : "";
  const std::string note = before + tab.first_prefix + "```toml\n" +
                           prefixed(tab.line_prefix, lines) + tab.line_prefix + "```\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const Result<std::vector<RawCard>> result = extract_cards(note);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.ok()) << result.error().text;
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ(result->front().example, tab.example);
  EXPECT_EQ(result->front().title, "t");
}

INSTANTIATE_TEST_SUITE_P(
    Notes, TabsInCardBlocks,
    testing::Values(
        TabCase{"TopLevel", "", "", "\tif x {\n\t\treturn\n}\n", "\tif x {\n\t\treturn\n}\n"},
        TabCase{"FenceIndentedOne", " ", " ", "\tif x {\n", "\tif x {\n"},
        TabCase{"FenceIndentedTwo", "  ", "  ", "\tif x {\n", "\tif x {\n"},
        TabCase{"FenceIndentedThree", "   ", "   ", "a\tb\n\t\tc\n", "a\tb\n\t\tc\n"},
        // The fence's three columns come out of the tab; its fourth stays as a space.
        TabCase{"FenceIndentedThreeLineIndentedByATab", "   ", "", "\tx\n", " x\n"},
        TabCase{"BlockQuote", "> ", "> ", "\tif x {\n\t\treturn\n", "\tif x {\n\t\treturn\n"},
        TabCase{"BlockQuoteFenceIndentedTwo", ">   ", ">   ", "\tx\n", "\tx\n"},
        // ">" stands in column 0, so the tab after it spans three columns; the quote takes
        // one, and two stay as spaces.
        TabCase{"BlockQuoteMarkerThenTab", "> ", ">\t", "x\n", "  x\n  "},
        TabCase{"ListItem", "- ", "  ", "\tif x {\n\t\treturn\n", "\tif x {\n\t\treturn\n"},
        TabCase{"ListItemFenceIndentedThree", "-    ", "     ", "\tx\n", "\tx\n"},
        // "-" and a tab: the item's content begins at column 4, the tab's end.
        TabCase{"ListItemMarkerThenTab", "-\t", "\t", "\tx\n", "\tx\n"},
        // "1. " makes the item three columns wide: a leading tab gives it three of its four.
        TabCase{"OrderedItemLineIndentedByATab", "1. ", "\t", "\tx\n", " \tx\n "},
        // A footnote's content needs no indentation; the blank after the label is the fence's
        // own indentation, one column off each line.
        TabCase{"Footnote", "[^1]: ", "", " \tx\nb\tc\n", "\tx\nb\tc\n"},
        TabCase{"FootnoteLineIndentedByATab", "[^1]: ", "", "\tx\n", "   x\n"},
        TabCase{"Definition", ": ", "  ", "\tif x {\n\t\treturn\n", "\tif x {\n\t\treturn\n"},
        TabCase{"DefinitionFenceIndentedThree", ":    ", "     ", "\tx\n", "\tx\n"},
        // ":" and a tab: the definition's lines need four columns, one tab.
        TabCase{"DefinitionMarkerThenTab", ":\t", "\t", "\tx\n", "\tx\n"}),
    [](const testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ornifen::models
