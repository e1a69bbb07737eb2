// Lists handed to a page as what changed since the list it holds. A page that asks for a
// reply "as a list" names the list it holds (by the number this module gave it, 0 for none);
// a reply that is the JSON text of an array of flat records beginning with an "id" member,
// as the note list is written, then goes as a list of its own number, either whole or, against
// the held list, as the parts of the new one: runs of records unchanged since the held list,
// named by their positions in it, and the changed records themselves. A record is unchanged
// when its text hashes the same (128 bits over its bytes, beside its length); the texts are not
// kept, only their hashes, for the few lists handed over last.
//
// Portable; every member may be called from any thread. One per window: a page asks only for
// lists that its own window handed to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "bridge/command_request.h"

namespace ornifen::host {

// What the page is told beside the body of a list.
struct ListTag {
  std::uint64_t list = 0;                // the number of this list, to name it next time
  std::uint64_t records = 0;             // how many records it holds
  std::optional<std::uint64_t> list_of;  // set when the body holds its parts against this list
};

struct ListReply {
  bridge::ReplyValue value;
  std::optional<ListTag> tag;  // none: the reply is not a list, and goes as it is
};

// A record's text, for telling it from another: its length and a 128-bit hash of its bytes.
struct RecordDigest {
  std::uint64_t length = 0;
  std::array<std::uint64_t, 2> hash{};
  bool operator==(const RecordDigest&) const = default;
};

RecordDigest digest_of(std::string_view record);

// The records of a list's JSON text, in order, or none when the text is not such a list:
// "[", records joined by ",", "]", each "{"id":" ... "}", and no record boundary
// "},{"id":" inside a record (which JSON allows only where a record holds an object).
std::optional<std::vector<std::string_view>> list_records(std::string_view text);

// Whether `record` is one JSON object whose members are all scalars: read exactly as the
// same object wherever it stands in a list.
bool is_flat_record(std::string_view record);

class ListHandOvers {
 public:
  // How many lists are remembered: the page may skip a reply that a newer call made stale.
  static constexpr std::size_t kKeptLists = 3;

  // The reply `value` to a call that asked for it as a list, the page holding list `held`.
  // Anything but a list's text goes as it is.
  ListReply hand_over(std::uint64_t held, bridge::ReplyValue value);

 private:
  struct KeptList {
    std::uint64_t number;
    std::vector<RecordDigest> digests;
  };

  std::mutex mutex_;
  std::uint64_t last_number_ = 0;
  std::deque<std::shared_ptr<const KeptList>> kept_;
};

// A list's number as a script gives it (a double), or none when it cannot be one.
std::optional<std::uint64_t> list_number(double value);

// The reply as the page asked for it: as a list when it named the list it holds, and the
// command answered.
ListReply as_asked(ListHandOvers& lists, std::optional<std::uint64_t> held, bool ok,
                   bridge::ReplyValue value);

}  // namespace ornifen::host
