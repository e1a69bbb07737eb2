#include "bridge/call_json.h"

#include <string>
#include <utility>
#include <vector>

namespace ornifen::bridge {
namespace {

// The position of the quote that ends the string whose text begins at `from`, or npos. A quote
// is escaped when an odd number of back slashes stands right before it. The quotes are found
// by memchr: a string may be tens of megabytes (a long note), and a search for either of two
// characters would look each one up in turn.
std::size_t closing_quote(std::string_view text, std::size_t from) {
  for (std::size_t quote = text.find('"', from); quote != std::string_view::npos;
       quote = text.find('"', quote + 1)) {
    std::size_t back_slashes = 0;
    while (quote - back_slashes > from && text[quote - back_slashes - 1] == '\\') ++back_slashes;
    if (back_slashes % 2 == 0) return quote;
  }
  return std::string_view::npos;
}

// Builds the value as nlohmann's own parser does (a repeated key keeps its first place and its
// last value), but moves each string into the value instead of copying it: a call that stores
// a long note carries a text of tens of megabytes.
class ValueBuilder {
 public:
  explicit ValueBuilder(Json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
  bool string(Json::string_t& value) { return put(std::move(value)); }
  bool binary(Json::binary_t& value) { return put(std::move(value)); }
  bool start_object(std::size_t) {
    open_.push_back(place(Json::value_t::object));
    return true;
  }
  bool key(Json::string_t& key) {
    member_ = &(*open_.back())[key];
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open_.push_back(place(Json::value_t::array));
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  template <class Value>
  bool put(Value&& value) {
    place(std::forward<Value>(value));
    return true;
  }
  template <class Value>
  Json* place(Value&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return &root_;
    }
    if (open_.back()->is_array()) {
      open_.back()->emplace_back(std::forward<Value>(value));
      return &open_.back()->back();
    }
    *member_ = Json(std::forward<Value>(value));
    return member_;
  }

  Json& root_;
  std::vector<Json*> open_;  // the arrays and objects being filled, outermost first
  Json* member_ = nullptr;   // the object member whose key came last
};

}  // namespace

bool nesting_within_limit(std::string_view text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        i = closing_quote(text, i + 1);
        if (i >= text.size()) return true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxCallNesting) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

std::optional<Json> parse_call_json(std::string_view text) {
  if (!nesting_within_limit(text)) return std::nullopt;
  Json value;
  ValueBuilder builder(value);
  constexpr bool strict = true;  // nothing but white space may follow the value
  if (!Json::sax_parse(text, &builder, Json::input_format_t::json, strict)) return std::nullopt;
  return value;
}

}  // namespace ornifen::bridge
