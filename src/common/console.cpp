#include "common/console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace ornifen::console {
namespace {

std::mutex& output_mutex() {
  static std::mutex mutex;
  return mutex;
}

void write_unit(std::FILE* stream, const std::string& text) {
  std::lock_guard lock(output_mutex());
  // A stream that goes nowhere (a program started without a console) just drops the text.
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void progress(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_unit(stdout, text);
}

void error_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_unit(stderr, text);
}

void trace(std::string_view location, std::string_view expression, std::string_view value) {
  std::string text;
  text.reserve(location.size() + expression.size() + value.size() + 8);
  text += '[';
  text += location;
  text += "] ";
  text += expression;
  text += " = ";
  text += value;
  text += '\n';
  write_unit(stderr, text);
}

}  // namespace ornifen::console
