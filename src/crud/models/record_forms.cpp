/*
 * Writes the JSON form, the debug form and the debug form's size bound for each plain field type:
 * 32-bit integer, text, boolean and their optional forms. It also builds the texts naming the
 * record expected when a JSON value is of the wrong kind. The debug form has two writers that put
 * out the same bytes. One appends to a string. The other writes at a raw place, after
 * debug_value_bound has given the most it may take, so the record writer can fill a stack buffer.
 * Both wrap a present optional in the same "Some(" pieces, kept per thread and indentation.
 */
#include "crud/models/record_forms.h"

#include <charconv>
#include <optional>
#include <vector>

#include "common/debug_text.h"

namespace ornifen::models {
namespace {

// Sixteen bytes hold the longest 32-bit decimal, which is 11 characters with the sign, so to_chars
// cannot run out of room and `end` is always past the digits.
void append_integer(std::string& out, std::int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// A present optional value: "Some(", the value on a line of its own four spaces deeper and
// followed by ",", then ")" at the field's indentation. What stands around the value at an
// indentation is made once (see debug_frame).
struct SomeAround {
  std::string before;
  std::string after;
};

// Builds the pieces for an indentation once and keeps them. For indentation 4, `before` is
// "Some(\n" followed by 8 spaces, and `after` is ",\n" followed by 4 spaces and ")". The table
// grows to the largest indentation asked for, and being thread_local it is never shared between
// threads.
const SomeAround& some_around(int indent) {
  thread_local std::vector<std::optional<SomeAround>> by_indent;
  const auto at = static_cast<std::size_t>(indent);
  if (at >= by_indent.size()) by_indent.resize(at + 1);
  if (!by_indent[at]) {
    by_indent[at] =
        SomeAround{"Some(\n" + std::string(at + 4, ' '), ",\n" + std::string(at, ' ') + ")"};
  }
  return *by_indent[at];
}

template <class WriteValue>
void write_some(std::string& out, int indent, WriteValue write_value) {
  const SomeAround& around = some_around(indent);
  out += around.before;
  write_value();
  out += around.after;
}

constexpr std::size_t kLongestInteger = 11;  // -2147483648
constexpr std::string_view kNone = "None";

// Counts the pieces of some_around: 6 for "Some(\n", indent + 4 spaces, 2 for ",\n", indent spaces
// and 1 for ")", plus the value's own bound. For indentation 4 and an integer this gives
// 6+8+2+4+1+11 = 32.
std::size_t some_bound(int indent, std::size_t value_bound) {
  return 6 + static_cast<std::size_t>(indent) + 4 + 2 + static_cast<std::size_t>(indent) + 1 +
         value_bound;
}

char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

// The caller must have kLongestInteger bytes free at `at`; debug_value_bound reserves exactly that
// for an integer.
char* put_integer(char* at, std::int32_t value) {
  return std::to_chars(at, at + kLongestInteger, value).ptr;
}

// Writes the same bytes as write_some: the value writer starts just after `before` and returns its
// end, and `after` is put there.
template <class WriteValue>
char* put_some(char* at, int indent, WriteValue write_value) {
  const SomeAround& around = some_around(indent);
  return put(write_value(put(at, around.before)), around.after);
}

}  // namespace

// A plain value's JSON text does not depend on the member order; `order` matters only to record
// lists, which pass it on.
void write_json_value(std::string& out, std::int32_t value, MemberOrder) {
  append_integer(out, value);
}

void write_json_value(std::string& out, const std::optional<std::int32_t>& value, MemberOrder) {
  if (value) {
    append_integer(out, *value);
  } else {
    out += "null";
  }
}

void write_json_value(std::string& out, const std::string& value, MemberOrder) {
  append_json_string(out, value);
}

void write_json_value(std::string& out, const std::optional<std::string>& value, MemberOrder) {
  if (value) {
    append_json_string(out, *value);
  } else {
    out += "null";
  }
}

void write_json_value(std::string& out, bool value, MemberOrder) {
  out += value ? "true" : "false";
}

void write_debug_value(std::string& out, std::int32_t value, int) { append_integer(out, value); }

// A present value spans lines in the "Some(" form, while an absent one stays on the field's own
// line as "None".
void write_debug_value(std::string& out, const std::optional<std::int32_t>& value, int indent) {
  if (value) {
    write_some(out, indent, [&] { append_integer(out, *value); });
  } else {
    out += kNone;
  }
}

void write_debug_value(std::string& out, const std::string& value, int) {
  append_debug_quoted(out, value);
}

void write_debug_value(std::string& out, const std::optional<std::string>& value, int indent) {
  if (value) {
    write_some(out, indent, [&] { append_debug_quoted(out, *value); });
  } else {
    out += kNone;
  }
}

void write_debug_value(std::string& out, bool value, int) { out += value ? "true" : "false"; }

// Each bound is the most its at-writer below may put down. write_record_debug sums them to decide
// whether the whole record form fits its stack buffer.
std::size_t debug_value_bound(std::int32_t, int) { return kLongestInteger; }

std::size_t debug_value_bound(const std::optional<std::int32_t>& value, int indent) {
  return value ? some_bound(indent, kLongestInteger) : kNone.size();
}

std::size_t debug_value_bound(const std::string& value, int) {
  return max_debug_quoted_size(value.size());
}

std::size_t debug_value_bound(const std::optional<std::string>& value, int indent) {
  return value ? some_bound(indent, max_debug_quoted_size(value->size())) : kNone.size();
}

// 5 is the length of "false", the longer of the two words.
std::size_t debug_value_bound(bool, int) { return 5; }

char* write_debug_value_at(char* at, std::int32_t value, int) { return put_integer(at, value); }

char* write_debug_value_at(char* at, const std::optional<std::int32_t>& value, int indent) {
  if (!value) return put(at, kNone);
  return put_some(at, indent, [&](char* inner) { return put_integer(inner, *value); });
}

char* write_debug_value_at(char* at, const std::string& value, int) {
  return write_debug_quoted(at, value);
}

char* write_debug_value_at(char* at, const std::optional<std::string>& value, int indent) {
  if (!value) return put(at, kNone);
  return put_some(at, indent, [&](char* inner) { return write_debug_quoted(inner, *value); });
}

char* write_debug_value_at(char* at, bool value, int) { return put(at, value ? "true" : "false"); }

namespace detail {

// The expected-kind text for a JSON value of the wrong kind, such as "struct Card". record_length
// gives "struct Card with 8 elements" for an array form that is too short.
std::string expected_record(std::string_view type_name) {
  return "struct " + std::string(type_name);
}

std::string record_length(std::string_view type_name, std::size_t count) {
  return "struct " + std::string(type_name) + " with " + std::to_string(count) + " elements";
}

}  // namespace detail
}  // namespace ornifen::models
