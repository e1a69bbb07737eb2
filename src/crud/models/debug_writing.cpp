/*
 * Appends a record's debug form to a string owned by the caller. The constructor writes the
 * opening line, each field call writes one indented line ending ",\n", and finish closes with the
 * brace at the record's own indent, so finish must come after the last field.
 */
#include "crud/models/debug_writing.h"

#include "common/debug_text.h"

namespace ornifen::models {

DebugRecordWriter::DebugRecordWriter(std::string& out, std::string_view type_name, int indent)
    : out_(out), indent_(indent), field_indent_(indent + 4) {
  out_ += type_name;
  out_ += " {\n";
}

void DebugRecordWriter::indent_line(int indent) {
  out_.append(static_cast<std::size_t>(indent), ' ');
}

void DebugRecordWriter::begin_field(std::string_view name) {
  indent_line(field_indent_);
  out_ += name;
  out_ += ": ";
}

template <class WriteValue>
void DebugRecordWriter::some(WriteValue write_value) {
  // For a record at indent 0, the field name sits at 4, the wrapped value at 8 and the closing ')'
  // back at 4; the caller then appends ",\n".
  out_ += "Some(\n";
  indent_line(field_indent_ + 4);
  write_value();
  out_ += ",\n";
  indent_line(field_indent_);
  out_ += ')';
}

void DebugRecordWriter::integer(std::string_view name, std::int64_t value) {
  begin_field(name);
  out_ += std::to_string(value);
  out_ += ",\n";
}

void DebugRecordWriter::boolean(std::string_view name, bool value) {
  begin_field(name);
  out_ += value ? "true" : "false";
  out_ += ",\n";
}

void DebugRecordWriter::text(std::string_view name, std::string_view value) {
  begin_field(name);
  out_ += debug_quoted(value);
  out_ += ",\n";
}

void DebugRecordWriter::optional_integer(std::string_view name,
                                         const std::optional<std::int32_t>& value) {
  begin_field(name);
  if (value) {
    some([&] { out_ += std::to_string(*value); });
  } else {
    out_ += "None";
  }
  out_ += ",\n";
}

void DebugRecordWriter::optional_text(std::string_view name,
                                      const std::optional<std::string>& value) {
  begin_field(name);
  if (value) {
    some([&] { out_ += debug_quoted(*value); });
  } else {
    out_ += "None";
  }
  out_ += ",\n";
}

void DebugRecordWriter::finish() {
  indent_line(indent_);
  out_ += '}';
}

}  // namespace ornifen::models
