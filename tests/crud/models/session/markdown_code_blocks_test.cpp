// The code blocks that the extraction's Markdown walk finds, against CommonMark 0.31.2's own
// examples (the commonmark-spec package that ui/ installs) and against the reference library
// on generated notes: the number of code blocks, their order, kind, info and exact content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "crud/models/session/markdown_line_classifiers.h"

#include "code_block_lists.h"

namespace ornifen::models {
namespace {

struct Example {
  int number = 0;
  std::string section;
  std::string markdown;
  std::string html;
};

// The examples as the package itself reads them out of spec.txt (its index.js): a line of 32
// backticks and " example", the Markdown, a line ".", the HTML, a line of 32 backticks; tabs
// are written as "→" there.
std::vector<Example> read_examples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<Example> examples;
  if (!file) return examples;
  const std::string fence(32, '`');
  auto with_tabs = [](std::string text) {
    for (std::size_t at; (at = text.find("\xE2\x86\x92")) != std::string::npos;) {
      text.replace(at, 3, "\t");
    }
    return text;
  };
  std::string section;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "<!-- END TESTS -->") break;
    if (line == fence + " example") {
      Example example;
      example.number = static_cast<int>(examples.size()) + 1;
      example.section = section;
      std::string* part = &example.markdown;
      while (std::getline(file, line) && line != fence) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "." && part == &example.markdown) {
          part = &example.html;
          continue;
        }
        *part += line + "\n";
      }
      example.markdown = with_tabs(example.markdown);
      example.html = with_tabs(example.html);
      examples.push_back(std::move(example));
    } else if (line.starts_with('#')) {
      const std::size_t text = line.find_first_not_of("# ");
      section = text == std::string::npos ? std::string() : line.substr(text);
    }
  }
  return examples;
}

std::string first_word(std::string_view info) {
  return std::string(info.substr(0, info.find_first_of(" \t\n")));
}

// Examples whose outcome the walk does not follow, with the reason. Each is checked to differ
// still, so the list cannot go stale.
const std::map<int, std::string> kLeftOut = {
    {34,
     "a named character reference in an info string stays as written: none stands for a "
     "letter, so none makes or unmakes a card block"},
};

TEST(MarkdownCodeBlocks, MatchCommonMarkExamples) {
  const std::vector<Example> examples =
      read_examples(ORNIFEN_SOURCE_DIR "/ui/node_modules/commonmark-spec/spec.txt");
  ASSERT_EQ(examples.size(), 652u) << "the examples of CommonMark 0.31.2 were not read; does "
                                      "ui/ have its node modules (npm ci)?";
  for (const Example& example : examples) {
    std::vector<ListedCodeBlock> expected = html_code_blocks(example.html);
    // Where libcmark renders the example exactly as expected, its tree also tells the kind of
    // each block that the HTML leaves open (a fence without info looks like indented code).
    if (reference_html(example.markdown) == example.html) {
      const std::vector<ListedCodeBlock> reference = reference_code_blocks(example.markdown);
      if (reference.size() == expected.size()) {
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i].fenced = reference[i].fenced;
      }
    }
    std::vector<ListedCodeBlock> walked = walked_code_blocks(example.markdown);
    for (std::size_t i = 0; i < walked.size() && i < expected.size(); ++i) {
      walked[i].info = first_word(walked[i].info);
      if (!expected[i].fenced) walked[i].fenced.reset();
    }
    const auto left_out = kLeftOut.find(example.number);
    if (left_out != kLeftOut.end()) {
      EXPECT_NE(walked, expected) << "example " << example.number << " (" << example.section
                                  << ") is left out (" << left_out->second
                                  << ") but now agrees: take it off the list";
      continue;
    }
    EXPECT_EQ(walked, expected) << "example " << example.number << " (" << example.section
                                << "): \"" << escaped(example.markdown) << "\"";
  }
}

// Notes made of lines of the kinds that decide block structure (fences with and without info,
// indentation with blanks and tabs, quote and list markers, headings, breaks, HTML block starts
// and ends, link definitions, plain text), written so that no extension of the extraction's
// parser changes them: no pipe, no line that starts with ":", no "[^", "[!" or task box, no
// leading metadata block. The same seed makes the same notes on every run.
class NoteGenerator {
 public:
  explicit NoteGenerator(std::uint64_t seed) : random_(seed) {}

  std::string note() {
    std::string text;
    const int lines = 1 + static_cast<int>(random_() % 16);
    for (int line = 0; line < lines; ++line) {
      const int depth = static_cast<int>(random_() % 3);
      for (int i = 0; i < depth; ++i) text += pick(kPrefixes);
      text += pick(kIndents);
      text += random_() % 3 == 0 ? pick(kFences) : pick(kBodies);
      if (random_() % 4 == 0) text += pick(kTails);
      text += random_() % 16 == 0 ? "\r\n" : "\n";
    }
    if (random_() % 8 == 0) text.pop_back();
    return text;
  }

 private:
  template <std::size_t N>
  std::string_view pick(const std::string_view (&choices)[N]) {
    return choices[random_() % N];
  }

  static constexpr std::string_view kPrefixes[] = {
      "",     "",   "> ",  ">",  " > ", ">\t",   "- ",   "* ",   "+ ",  "-\t",  "1. ",  "2) ",
      "10. ", "  ", "   ", "\t", " \t", "-    ", "1.  ", "  > ", " - ", "1)\t", "*   ", "    > "};
  static constexpr std::string_view kIndents[] = {"",    "",     "",   " ",    "  ",
                                                  "   ", "    ", "\t", "  \t", "     "};
  static constexpr std::string_view kFences[] = {
      "```",     "```",       "~~~",       "````",    "~~~~",   "```toml",     "``` toml ",
      "~~~toml", "```\ttoml", "```toml\t", "```a b",  "```a`b", "``",          "```\t",
      "~~~\t",   "```  ",     "~~~ ~",     "``` ```", "~~~~~",  "```&#x74;oml"};
  static constexpr std::string_view kBodies[] = {"<!-->",
                                                 "<DIV class=\"x\">",
                                                 "<pre x>",
                                                 "<p/>",
                                                 "<?",
                                                 "<![CDATA[x]]>",
                                                 "***x",
                                                 "- - - x",
                                                 "  - y",
                                                 "1) ```",
                                                 "> ```toml",
                                                 "````` x",
                                                 "~~~ a~",
                                                 "",
                                                 "",
                                                 "x",
                                                 "a\tb",
                                                 "\tx",
                                                 "foo bar",
                                                 "*x*",
                                                 "`y`",
                                                 "x &amp; y",
                                                 "\\`",
                                                 "[a]: /u",
                                                 "[a]",
                                                 "#",
                                                 "# h",
                                                 "## h #",
                                                 "#no",
                                                 "***",
                                                 "- - -",
                                                 "___",
                                                 "---",
                                                 "===",
                                                 "-",
                                                 "*",
                                                 "1.",
                                                 "- x",
                                                 "+ y",
                                                 "1. z",
                                                 "3) w",
                                                 ">",
                                                 "> q",
                                                 "<pre>",
                                                 "</pre>",
                                                 "<PRE>",
                                                 "</PRE>",
                                                 "<script>",
                                                 "</script>",
                                                 "<style>",
                                                 "</STYLE>",
                                                 "<textarea>",
                                                 "</textarea>",
                                                 "<script>a</pre>",
                                                 "<!--",
                                                 "-->",
                                                 "<!-- c -->",
                                                 "<?x",
                                                 "?>",
                                                 "<![CDATA[",
                                                 "]]>",
                                                 "<!DOC>",
                                                 "<div>",
                                                 "</div>",
                                                 "<div",
                                                 "<span>",
                                                 "<a href=\"u\">",
                                                 "</em>",
                                                 "<x-y z=1>",
                                                 "n\0l",
                                                 "\t\t",
                                                 "x\\",
                                                 "\f",
                                                 "x\vy"};
  static constexpr std::string_view kTails[] = {" ", "  ", "\t", " \t", " x", "\tx", "```"};

  std::mt19937_64 random_;
};

// libcmark lets a list item that began with a blank line go on through a second blank line
// when that line has the item's indentation ("-", "  ", "    x": the last line is a paragraph
// in the item), where CommonMark 0.31.2 says that an item begins with at most one blank line
// and the reference's JavaScript twin ends the item ("    x" is indented code). The walk
// follows the latter; notes where a line that may hold only a list marker is followed by a
// line of blanks are left out of the comparison.
bool has_blank_item_then_indented_blank_line(std::string_view note) {
  bool marker_only = false;
  for (std::size_t begin = 0; begin < note.size();) {
    std::size_t end = begin;
    while (end < note.size() && note[end] != '\n' && note[end] != '\r') ++end;
    std::string_view line = note.substr(begin, end - begin);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    const std::size_t content = line.find_first_not_of(" \t>");
    const bool only_blanks = content == std::string_view::npos && end > begin;
    if (marker_only && only_blanks && line.size() < end - begin) return true;
    marker_only =
        !line.empty() && std::string_view("-+*.)").find(line.back()) != std::string_view::npos;
    begin = note.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
  }
  return false;
}

std::string difference_report(std::string_view note) {
  std::ostringstream report;
  report << "note \"" << escaped(note) << "\"\n  walk:";
  for (const ListedCodeBlock& block : walked_code_blocks(note)) {
    report << "\n    " << testing::PrintToString(block);
  }
  report << "\n  libcmark:";
  for (const ListedCodeBlock& block : reference_code_blocks(note)) {
    report << "\n    " << testing::PrintToString(block);
  }
  return report.str();
}

// Generated notes agree with libcmark. Each note that does not is written to the test output
// folder, to be kept in the corpus below once its fault is mended. ORNIFEN_MARKDOWN_NOTES sets
// how many notes are made (a longer run by hand).
TEST(MarkdownCodeBlocks, AgreeWithTheReferenceOnGeneratedNotes) {
  std::size_t count = 50000;
  if (const char* wanted = std::getenv("ORNIFEN_MARKDOWN_NOTES")) count = std::stoul(wanted);
  const std::filesystem::path kept = ORNIFEN_TEST_OUTPUT_DIR "/markdown-differences";
  std::filesystem::remove_all(kept);
  NoteGenerator generator(20260101);
  std::size_t differences = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string note = generator.note();
    if (markdown::after_leading_metadata_block(note).size() != note.size()) continue;
    if (has_blank_item_then_indented_blank_line(note)) continue;
    if (walked_code_blocks(note) == reference_code_blocks(note)) continue;
    if (++differences <= 20) {
      std::filesystem::create_directories(kept);
      std::ofstream(kept / ("note-" + std::to_string(index) + ".md"), std::ios::binary) << note;
      ADD_FAILURE() << difference_report(note);
    }
  }
  EXPECT_EQ(differences, 0u) << "kept in " << kept;
}

// The notes in which the walk once differed from libcmark.
TEST(MarkdownCodeBlocks, AgreeWithTheReferenceOnKeptNotes) {
  const std::filesystem::path corpus =
      ORNIFEN_SOURCE_DIR "/tests/crud/models/session/markdown_corpus";
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string note((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(walked_code_blocks(note), reference_code_blocks(note))
        << entry.path().filename() << ": " << difference_report(note);
  }
}

}  // namespace
}  // namespace ornifen::models
