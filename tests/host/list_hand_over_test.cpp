// A list handed to a page as its changes since the list the page holds: the page, putting the
// parts together from the records it holds, must have exactly the new list's records.
#include "host/list_hand_over.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app_origin.h"
#include "host/reply_hand_over.h"

namespace ornifen::host {
namespace {

using bridge::Json;
using bridge::ReplyValue;

// A record as the note list writes it: "id" first.
std::string record(int id, const std::string& title, const std::string& text = "body") {
  return R"({"id":)" + std::to_string(id) + R"(,"title":)" + Json(title).dump() + R"(,"text":)" +
         Json(text).dump() + R"(,"favorite":false})";
}

std::string list_of(const std::vector<std::string>& records) {
  std::string text = "[";
  for (const std::string& each : records) text += (text.size() > 1 ? "," : "") + each;
  return text + "]";
}

// What the page does with the parts: runs of the records it holds, and the others as given.
std::string put_together(const std::vector<std::string>& held, const std::string& parts) {
  std::vector<std::string> records;
  // In the order of its members, as the page reads it.
  for (const nlohmann::ordered_json& part : nlohmann::ordered_json::parse(parts)) {
    if (part.is_array()) {
      for (std::size_t at = part[0]; at < part[0].get<std::size_t>() + part[1].get<std::size_t>();
           ++at) {
        records.push_back(held.at(at));
      }
    } else {
      records.push_back(part.dump());
    }
  }
  return list_of(records);
}

TEST(ListHandOver, ReadsOnlyListsOfFlatRecords) {
  const std::vector<std::pair<std::string, std::size_t>> lists = {
      {R"([{"id":1}])", 1},
      {R"([{"id":2,"t":"},{\"id\":9}"},{"id":1,"t":"\\"}])", 2},
      {R"([{"id":1,"t":"a"},{"id":2,"t":"b"},{"id":3,"t":"c"}])", 3},
  };
  for (const auto& [text, count] : lists) {
    const auto records = list_records(text);
    ASSERT_TRUE(records) << text;
    EXPECT_EQ(records->size(), count) << text;
    for (const auto& each : *records) EXPECT_TRUE(is_flat_record(each)) << each;
  }
  for (const std::string text : {"[]", R"({"id":1})", R"(["id"])", "\"[{\\\"id\\\":1}]\"", ""}) {
    EXPECT_FALSE(list_records(text)) << text;
  }
  for (const std::string each : {R"({"id":1,"x":{"a":1})", R"({"id":1,"x":[1]})",
                                 R"({"id":1,"t":"\"})", R"({"id":1,"t":"a)", R"({"x":1})"}) {
    EXPECT_FALSE(is_flat_record(each)) << each;
  }
  // A record that holds a record boundary in an object is split, and its pieces are not flat.
  const auto nested = list_records(R"([{"id":1,"x":[{"a":1},{"id":2}]}])");
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->size(), 2u);
  EXPECT_FALSE(is_flat_record((*nested)[0]));
}

TEST(ListHandOver, HandsOverWhatChangedSinceTheHeldList) {
  ListHandOvers lists;
  const std::string text(200, 't');
  const std::vector<std::string> first = {record(3, "c", text), record(2, "b", text),
                                          record(1, "a", text)};
  ListReply whole = lists.hand_over(0, list_of(first));
  ASSERT_TRUE(whole.tag);
  EXPECT_EQ(whole.tag->records, 3u);
  EXPECT_FALSE(whole.tag->list_of);
  EXPECT_EQ(whole.value.bytes(), list_of(first));
  const std::uint64_t held = whole.tag->list;

  // One new record in front, one changed in its text only ("é" and an escaped quote), one kept.
  const std::vector<std::string> second = {record(4, "d"), first[0],
                                           record(2, "b", "caf\xc3\xa9 \"x\""), first[2]};
  ListReply parts = lists.hand_over(held, list_of(second));
  ASSERT_TRUE(parts.tag);
  EXPECT_EQ(parts.tag->list_of, held);
  EXPECT_EQ(parts.tag->records, 4u);
  EXPECT_NE(parts.tag->list, held);
  EXPECT_FALSE(parts.value.is_text());
  EXPECT_EQ(parts.value.bytes(), "[" + second[0] + ",[0,1]," + second[2] + ",[2,1]]");
  EXPECT_EQ(put_together(first, parts.value.bytes()), list_of(second));

  // Moved, removed and unchanged records, against the list before the last one (still kept).
  const std::vector<std::string> third = {first[2], first[0]};
  ListReply again = lists.hand_over(held, list_of(third));
  ASSERT_TRUE(again.tag && again.tag->list_of);
  EXPECT_EQ(put_together(first, again.value.bytes()), list_of(third));
  const ListReply same = lists.hand_over(again.tag->list, list_of(third));
  EXPECT_EQ(same.value.bytes(), "[[0,2]]");
}

TEST(ListHandOver, GoesWholeWhenThePartsWouldNotDo) {
  const std::vector<std::string> first = {record(2, "b"), record(1, "a"), record(0, "z")};
  const auto whole_for = [&](ListHandOvers& lists, std::uint64_t asked, const std::string& text) {
    ListReply reply = lists.hand_over(asked, text);
    EXPECT_TRUE(reply.tag) << text;
    EXPECT_FALSE(reply.tag && reply.tag->list_of) << text;
    EXPECT_EQ(reply.value.bytes(), text);
  };
  const std::string not_utf8 = std::string(R"({"id":5,"t":"x)") + "\xff" + R"("})";
  const std::vector<std::string> cases = {
      // Most of its records changed.
      list_of({record(2, "new"), record(1, "new"), record(0, "z")}),
      // A changed record that the page could not read alone as the same object, or not UTF-8.
      list_of({R"({"id":2,"x":{"id":5}})", first[1], first[2], first[0], first[1]}),
      list_of({not_utf8, first[0], first[1], first[2], first[0]}),
  };
  for (const std::string& text : cases) {
    ListHandOvers lists;
    const std::uint64_t held = lists.hand_over(0, list_of(first)).tag->list;
    whole_for(lists, held, text);
    // The same list is still held: a small change goes as parts.
    EXPECT_TRUE(lists.hand_over(held, list_of(first)).tag->list_of);
  }

  ListHandOvers lists;
  const std::uint64_t held = lists.hand_over(0, list_of(first)).tag->list;
  // A list never handed over; and lists handed over since push the oldest out.
  whole_for(lists, held + 100, list_of(first));
  for (std::size_t i = 1; i < ListHandOvers::kKeptLists; ++i) lists.hand_over(0, list_of(first));
  whole_for(lists, held, list_of(first));

  // Not a list: goes as it is, unnumbered; and a failed call is never one.
  for (const ReplyValue& value : {ReplyValue("a text"), ReplyValue::json_text(list_of(first))}) {
    const ListReply reply = lists.hand_over(held, value);
    EXPECT_FALSE(reply.tag);
    EXPECT_EQ(reply.value.bytes(), value.bytes());
  }
  EXPECT_FALSE(as_asked(lists, held, false, list_of(first)).tag);
  EXPECT_FALSE(as_asked(lists, std::nullopt, true, list_of(first)).tag);
}

TEST(ListHandOver, TheEnvelopeSaysWhatTheListIs) {
  ReplyPickups pickups;
  ListHandOvers lists;
  const std::string text = list_of({record(1, "a")});
  const auto envelope = [&](std::uint64_t held) {
    std::string out;
    append_envelope_json(out, hand_over(true, lists.hand_over(held, text), kAppOrigin, pickups));
    return Json::parse(out);
  };
  const Json whole = envelope(0);
  EXPECT_EQ(whole["body"], text);
  EXPECT_EQ(whole["records"], 1);
  EXPECT_FALSE(whole.contains("listOf"));
  const Json parts = envelope(whole["list"]);
  EXPECT_EQ(parts["listOf"], whole["list"]);
  EXPECT_EQ(parts["body"], Json::parse("[[0,1]]"));
  EXPECT_GT(parts["list"], whole["list"]);

  for (const double number : {0.0, 1.0, 9007199254740991.0}) EXPECT_TRUE(list_number(number));
  for (const double number : {-1.0, 0.5, 9007199254740992.0, 1e300})
    EXPECT_FALSE(list_number(number));
}

}  // namespace
}  // namespace ornifen::host
