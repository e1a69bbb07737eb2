/*
 * Builds lists of a Markdown text's code blocks in three ways so that tests can compare them. One
 * list records what visit_code_blocks reports, through a visitor. One walks libcmark's parsed
 * tree, turning line ends into "\n" and working out fencing from the source line, since the tree
 * carries no such flag. One scans rendered HTML for pre/code elements and unescapes four entities.
 * PrintTo and escaped write blocks on one line for failure messages.
 */
#include "code_block_lists.h"

#include <cmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "crud/models/session/markdown_code_blocks.h"

namespace ornifen::models {
namespace {

// Each block start appends a new entry, and later text goes into the last entry, so a start must
// come before any text; with an empty vector, back() is undefined.
class Recorder final : public CodeBlockVisitor {
 public:
  // Holds a reference, so the vector must outlive the Recorder.
  explicit Recorder(std::vector<ListedCodeBlock>& blocks) : blocks_(blocks) {}
  void on_code_block_start(const CodeBlockStart& start) override {
    blocks_.push_back({start.fenced, std::string(start.info), {}});
  }
  void on_code_text(std::string_view text) override { blocks_.back().content += text; }
  bool on_code_block_end() override { return true; }

 private:
  std::vector<ListedCodeBlock>& blocks_;
};

// Lets unique_ptr free the parsed tree with cmark_node_free on every return path of parse's
// callers.
struct NodeFree {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using Document = std::unique_ptr<cmark_node, NodeFree>;

Document parse(std::string_view markdown) {
  return Document(cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
}

// A "\r\n" pair becomes a single "\n" because i also skips the "\n" after a "\r"; a lone "\r"
// becomes "\n" too. Example: "a\r\nb\rc" gives "a\nb\nc".
std::string with_line_feeds(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The text of line `number` (1-based) of `markdown`, lines ended as libcmark ends them.
std::string_view source_line(std::string_view markdown, int number) {
  // Skips number-1 line ends, counting "\r\n" as one end. Example: "a\r\nb\n" with number 2 stops
  // at index 3 and returns "b". A number past the last line returns an empty view, and a number of
  // 1 or less returns the first line.
  std::size_t begin = 0;
  for (int line = 1; line < number && begin < markdown.size(); ++line) {
    while (begin < markdown.size() && markdown[begin] != '\n' && markdown[begin] != '\r') ++begin;
    if (begin < markdown.size()) {
      begin += markdown.substr(begin, 2) == "\r\n" ? 2 : 1;
    }
  }
  std::size_t end = begin;
  while (end < markdown.size() && markdown[end] != '\n' && markdown[end] != '\r') ++end;
  return markdown.substr(begin, end - begin);
}

// The public interface of this libcmark does not say whether a code block was fenced: a block
// is fenced when it has an info string, or when its first source line holds a fence at its
// start column and is not the first line of its content (an indented block's first line is).
bool is_fenced(std::string_view markdown, cmark_node* node, std::string_view info,
               std::string_view content) {
  if (!info.empty()) return true;
  const std::string_view line = source_line(markdown, cmark_node_get_start_line(node));
  // libcmark columns start at 1, while string offsets start at 0.
  const auto column = static_cast<std::size_t>(cmark_node_get_start_column(node) - 1);
  // A start column past the end of the line cannot hold a fence.
  if (column >= line.size()) return false;
  const std::string_view from = line.substr(column);
  const char mark = from.front();
  if (mark != '`' && mark != '~') return false;
  // A fence needs at least three of the same mark at the start column.
  if (!from.starts_with(std::string(3, mark))) return false;
  const std::string_view first_content_line = content.substr(0, content.find('\n'));
  // If the text from the start column is also the block's first content line, the backticks or
  // tildes are content, so the block is indented. Example: for "```\nx\n```", "x" differs from
  // "```", so the block is fenced.
  return first_content_line != from;
}

// Replaces only the four listed entities and copies any other "&" unchanged. After a match, i
// moves past the whole entity, so "&amp;lt;" gives "&lt;", not "<".
std::string unescaped(std::string_view html) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    bool replaced = false;
    if (html[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (html.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += html[i++];
  }
  return out;
}

}  // namespace

void PrintTo(const ListedCodeBlock& block, std::ostream* out) {
  *out << (!block.fenced   ? "unknown"
           : *block.fenced ? "fenced"
                           : "indented")
       << " info \"" << escaped(block.info) << "\" content \"" << escaped(block.content) << "\"";
}

// Lists blocks in the order the walk reports them.
std::vector<ListedCodeBlock> walked_code_blocks(std::string_view markdown) {
  std::vector<ListedCodeBlock> blocks;
  Recorder recorder(blocks);
  visit_code_blocks(markdown, recorder);
  return blocks;
}

// Walks the tree depth first and keeps only enter events on code block nodes, so each block is
// listed once, in document order.
std::vector<ListedCodeBlock> reference_code_blocks(std::string_view markdown) {
  const Document document = parse(markdown);
  std::vector<ListedCodeBlock> blocks;
  cmark_iter* iter = cmark_iter_new(document.get());
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK) continue;
    const char* info = cmark_node_get_fence_info(node);
    // Content is normalised before is_fenced, which compares its first line with the source text.
    std::string content = with_line_feeds(cmark_node_get_literal(node));
    const bool fenced = is_fenced(markdown, node, info, content);
    blocks.push_back({fenced, info, std::move(content)});
  }
  cmark_iter_free(iter);
  return blocks;
}

std::string reference_html(std::string_view markdown) {
  const Document document = parse(markdown);
  // CMARK_OPT_UNSAFE keeps raw HTML in the output. The rendered buffer is copied, then released
  // with std::free.
  char* html = cmark_render_html(document.get(), CMARK_OPT_UNSAFE);
  std::string out(html);
  std::free(html);
  return out;
}

// A language class marks a block as fenced and gives its info word. Without the class, fenced
// stays empty (unknown). Content runs from after the tag's '>' to the closing tags. Example:
// <pre><code class="language-toml">a &lt; b</code></pre> gives fenced true, info "toml", content
// "a < b".
std::vector<ListedCodeBlock> html_code_blocks(std::string_view html) {
  constexpr std::string_view kOpen = "<pre><code";
  constexpr std::string_view kClose = "</code></pre>";
  constexpr std::string_view kClass = " class=\"language-";
  std::vector<ListedCodeBlock> blocks;
  for (std::size_t at = html.find(kOpen); at != std::string_view::npos; at = html.find(kOpen, at)) {
    at += kOpen.size();
    ListedCodeBlock block;
    if (html.substr(at, kClass.size()) == kClass) {
      const std::size_t quote = html.find('"', at + kClass.size());
      block.fenced = true;
      block.info = unescaped(html.substr(at + kClass.size(), quote - at - kClass.size()));
      at = quote + 1;
    }
    at = html.find('>', at) + 1;
    const std::size_t end = html.find(kClose, at);
    block.content = unescaped(html.substr(at, end - at));
    blocks.push_back(std::move(block));
    // The next search starts after the closing tags.
    at = end + kClose.size();
  }
  return blocks;
}

// Keeps the output on one line. Control bytes other than \n, \r and \t become \xNN (for example
// "\f" gives "\x0c"), and bytes of 0x80 and above pass through unchanged.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace ornifen::models
