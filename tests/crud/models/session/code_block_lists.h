// The code blocks of a Markdown text as three readers see them: the extraction's own walk,
// the CommonMark reference library (libcmark), and an HTML rendering's <pre><code> elements.
// For the walk's conformance and reference tests only.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ornifen::models {

struct ListedCodeBlock {
  // Unknown where the reader cannot tell (an HTML <pre><code> without a language class).
  std::optional<bool> fenced;
  std::string info;  // a fenced block's whole info string; for HTML, the language word only
  std::string content;
  bool operator==(const ListedCodeBlock&) const = default;
};

void PrintTo(const ListedCodeBlock& block, std::ostream* out);

// What visit_code_blocks reports.
std::vector<ListedCodeBlock> walked_code_blocks(std::string_view markdown);

// What libcmark's tree holds, line ends as "\n".
std::vector<ListedCodeBlock> reference_code_blocks(std::string_view markdown);

// libcmark's HTML rendering, raw HTML kept.
std::string reference_html(std::string_view markdown);

// The <pre><code> elements of `html`, their content unescaped.
std::vector<ListedCodeBlock> html_code_blocks(std::string_view html);

// `text` written on one line with C escapes, for failure messages.
std::string escaped(std::string_view text);

}  // namespace ornifen::models
