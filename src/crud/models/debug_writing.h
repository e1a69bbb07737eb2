// The multi-line debug form of records that the commands' traces print: "Type {", one line
// per field ("name: value,") indented four spaces deeper than the record, then "}". A
// present optional value is "Some(" with the value on a line of its own, absent is None; a
// list is [] or its elements one a line. Used by the record modules under src/crud/models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ornifen::models {

class DebugRecordWriter {
 public:
  // `indent` is the indentation of the line on which the record starts.
  DebugRecordWriter(std::string& out, std::string_view type_name, int indent);

  void integer(std::string_view name, std::int64_t value);
  void boolean(std::string_view name, bool value);
  void text(std::string_view name, std::string_view value);
  void optional_integer(std::string_view name, const std::optional<std::int32_t>& value);
  void optional_text(std::string_view name, const std::optional<std::string>& value);

  // `write_element(out, element, indent)` appends one element starting at `indent`.
  template <class Element, class WriteElement>
  void list(std::string_view name, const std::vector<Element>& elements,
            WriteElement write_element) {
    begin_field(name);
    if (elements.empty()) {
      out_ += "[]";
    } else {
      out_ += "[\n";
      for (const auto& element : elements) {
        indent_line(field_indent_ + 4);
        write_element(out_, element, field_indent_ + 4);
        out_ += ",\n";
      }
      indent_line(field_indent_);
      out_ += ']';
    }
    out_ += ",\n";
  }

  void finish();

 private:
  void begin_field(std::string_view name);
  void indent_line(int indent);
  template <class WriteValue>
  void some(WriteValue write_value);

  std::string& out_;
  int indent_;
  int field_indent_;
};

}  // namespace ornifen::models
