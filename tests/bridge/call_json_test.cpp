// How the hosts read a call's JSON text: nesting beyond the limit is refused before a value
// is built, brackets inside strings do not count.
#include <gtest/gtest.h>

#include <string>

#include "bridge/call_json.h"

namespace ornifen::bridge {
namespace {

std::string arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(CallJson, RefusesNestingBeyondTheLimit) {
  EXPECT_TRUE(parse_call_json(arrays(kMaxCallNesting)));
  EXPECT_FALSE(parse_call_json(arrays(kMaxCallNesting + 1)));
  EXPECT_FALSE(parse_call_json(arrays(1'000'000)));
  // Objects and arrays count alike.
  std::string mixed;
  for (int level = 0; level < kMaxCallNesting; ++level) mixed += level % 2 ? "[" : "{\"k\":";
  mixed += "1";
  for (int level = kMaxCallNesting - 1; level >= 0; --level) mixed += level % 2 ? "]" : "}";
  ASSERT_TRUE(parse_call_json(mixed));
  EXPECT_FALSE(parse_call_json("[" + mixed + "]"));
}

TEST(CallJson, BracketsInsideStringsDoNotCount) {
  const std::string text = R"({"text":")" + std::string(10'000, '[') + R"(\"[{\\"})";
  auto value = parse_call_json(text);
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["text"], std::string(10'000, '[') + "\"[{\\");
  // An escaped quote does not end the string, so the brackets after it are text too.
  EXPECT_TRUE(nesting_within_limit(R"(["\" )" + std::string(1000, '[') + "\"]"));
  EXPECT_FALSE(nesting_within_limit(R"(["\\" )" + std::string(1000, '[') + "\"]"));
  EXPECT_TRUE(nesting_within_limit(R"(["\\\" )" + std::string(1000, '[') + "\"]"));
  EXPECT_FALSE(nesting_within_limit(R"(["a\\\\" )" + std::string(1000, '[') + "\"]"));
}

TEST(CallJson, ValuesAreThoseOfTheJsonParser) {
  for (const char* text :
       {R"({"id":1,"cmd":"note_insert","args":{"note":{"text":"a\"b\\c\n\u00e9\ud83d\ude00"}}})",
        R"({"a":1,"a":[2,{"b":null}],"c":-3,"d":1.5e3,"e":18446744073709551615,"f":true})",
        R"([[],{},"",0,-0.0,false])", R"("text")", " 7 ", R"({"k":{"k":{"k":[1,[2,[3]]]}}})"}) {
    auto value = parse_call_json(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(*value, Json::parse(text)) << text;
    EXPECT_EQ(value->dump(), Json::parse(text).dump()) << text;
  }
}

TEST(CallJson, TextThatIsNotJsonGivesNothing) {
  for (const char* text : {"", "{", "[1,]", "{\"a\":1", "\"open", "]]]]", "nul", "{} {}"}) {
    EXPECT_FALSE(parse_call_json(text)) << text;
  }
  EXPECT_EQ(*parse_call_json(R"({"cmd":"x","args":{"id":1}})"),
            Json::parse(R"({"args":{"id":1},"cmd":"x"})"));
}

}  // namespace
}  // namespace ornifen::bridge
