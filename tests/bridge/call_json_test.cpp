// How the hosts read a call's JSON text: nesting beyond the limit is refused before a value
// is built, brackets inside strings do not count.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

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

// The kind of every value in `value`, in order.
std::string kinds(const Json& value) {
  std::string names = value.type_name();
  if (value.is_number())
    names += value.is_number_float()      ? "-float"
             : value.is_number_unsigned() ? "-unsigned"
                                          : "-signed";
  if (value.is_structured()) {
    names += '(';
    for (const Json& element : value) names += kinds(element) + ' ';
    names += ')';
  }
  return names;
}

// The same value as the library's parser, down to the kind of each number.
void expect_as_the_library_reads(std::string_view text) {
  const Json expected = Json::parse(text, nullptr, false);
  const std::optional<Json> value = parse_call_json(text);
  const std::string shown = ::testing::PrintToString(std::string(text));
  if (expected.is_discarded()) {
    EXPECT_FALSE(value) << shown;
    return;
  }
  ASSERT_TRUE(value) << shown;
  EXPECT_EQ(*value, expected) << shown;
  EXPECT_EQ(value->dump(), expected.dump()) << shown;
  EXPECT_EQ(kinds(*value), kinds(expected)) << shown;
}

TEST(CallJson, ValuesAreThoseOfTheJsonParser) {
  using namespace std::string_view_literals;
  for (std::string_view text :
       {R"({"id":1,"cmd":"note_insert","args":{"note":{"text":"a\"b\\c\n\u00e9\ud83d\ude00"}}})"sv,
        R"({"a":1,"a":[2,{"b":null}],"c":-3,"d":1.5e3,"e":18446744073709551615,"f":true})"sv,
        R"([[],{},"",0,-0.0,false])"sv, R"("text")"sv, " 7 "sv,
        R"({"k":{"k":{"k":[1,[2,[3]]]}}})"sv,
        // Numbers: each kind's edges, and beyond them.
        "[0,-0,1,-1,9223372036854775807,-9223372036854775808,-9223372036854775809]"sv,
        "[18446744073709551616,2.5E-3,1e+2,0.1,4.9e-324,-1.5e-7]"sv, "1E400"sv, "-1e400"sv,
        "1e-400"sv, "-1e-400"sv, "01"sv, "-"sv, "-01"sv, "1."sv, ".5"sv, "1e"sv, "1e+"sv, "+1"sv,
        "0x1"sv, "1.5x"sv,
        // Escapes and characters.
        R"(["\/\b\f\n\r\t\u0000\u001F\u00E9\uFFFF\uD800\uDC00"])"sv, R"("\uD800")"sv,
        R"("\uDC00")"sv, R"("\uD800\u0041")"sv, R"("\uD83D\n")"sv, R"("\u12")"sv, R"("\u12G4")"sv,
        R"("\x41")"sv, R"("\')"sv, "\"a\tb\""sv, "\"a\nb\""sv, "\"\x7f\""sv, "\"\0\""sv,
        "\"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80\""sv, "\"\xc3\""sv, "\"\xc0\xaf\""sv,
        "\"\xed\xa0\x80\""sv, "\"\xf4\x90\x80\x80\""sv, "\"\xe0\x9f\xbf\""sv, "\"\xff\""sv,
        "\"\x80\""sv,
        "\"ab\xc3\xa9"
        "cdefghij\\\"\""sv,
        // Literals, white space, byte order mark, what may follow the value.
        "true"sv, "false"sv, "null"sv, "tru"sv, "nulls"sv, "[true,false,null]"sv,
        " \t\r\n{ \"a\" : [ 1 , 2 ] } \n"sv, "\xEF\xBB\xBF{}"sv, "\xEF\xBB{}"sv, "{}\0junk"sv,
        "{} \0"sv, "\0"sv, "[1\0]"sv, "{}x"sv, "\f{}"sv,
        // Structure.
        "[1,]"sv, "[,1]"sv, "{\"a\"}"sv, "{\"a\":}"sv, "{\"a\":1,}"sv, "{1:2}"sv, "{\"a\" 1}"sv,
        "[1 2]"sv, "[[]]]"sv, "{\"a\":{\"b\":[]}}"sv, "[{}, [], {\"\":\"\"}]"sv}) {
    expect_as_the_library_reads(text);
  }
}

// A long note's text, with escapes throughout and none, is read whole.
TEST(CallJson, ReadsLongStrings) {
  std::string note;
  while (note.size() < 200'000)
    note += "Remember the \"quoted\" words,\tcaf\xc3\xa9; a back\\slash.\n";
  const std::string plain(100'000, 'x');
  for (const std::string& text : {note, plain}) {
    const std::string call = Json{{"cmd", "note_insert"}, {"args", {{"text", text}}}}.dump();
    const std::optional<Json> value = parse_call_json(call);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["args"]["text"].get_ref<const std::string&>(), text);
    // Cut anywhere inside the string, the text is refused.
    for (std::size_t cut : {std::size_t{30}, call.size() / 2, call.size() - 3}) {
      EXPECT_FALSE(parse_call_json(std::string_view(call).substr(0, cut))) << cut;
    }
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
