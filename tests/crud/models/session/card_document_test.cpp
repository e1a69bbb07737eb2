// The error report of a card document written with CR LF line ends, as a document reaches the
// reader when its note's lines end so: the quoted line and its carets leave the CR out.
#include "crud/models/session/card_document.h"

#include <gtest/gtest.h>

namespace ornifen::models {
namespace {

TEST(CardDocumentReport, QuotesALineWithoutItsCarriageReturn) {
  const std::pair<const char*, const char*> documents[] = {
      {"[[card]]\r\ntitle = 5\r\nhint = \"h\"\r\ndescription = \"d\"\r\nexample = \"e\"\r\n",
       "TOML parse error at line 2, column 9\n"
       "  |\n"
       "2 | title = 5\n"
       "  |         ^\n"
       "invalid type: integer `5`, expected a string\n"},
      // The offending value goes on past the line's end: the carets stop before the CR.
      {"card = [[\"é\", \"b\",\r\n\"c\"]]\r\n",
       "TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | card = [[\"é\", \"b\",\n"
       "  |         ^^^^^^^^^^\n"
       "invalid length 3, expected struct RawCard with 4 elements\n"},
  };
  for (const auto& [document, report] : documents) {
    auto read = read_card_document(document);
    ASSERT_FALSE(read.ok()) << document;
    EXPECT_EQ(read.error().text, report);
  }
}

}  // namespace
}  // namespace ornifen::models
