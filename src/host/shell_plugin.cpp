/*
 * Lets pages open outside addresses with the desktop's default handler and refuses anything else.
 * The page script turns target="_blank" link clicks into a plugin:shell|open call. handle checks
 * the arguments, passes the address through openable_address and hands it to
 * open_with_default_handler, whose callback answers the call. Raw and percent-decoded forms are
 * both checked, so the script's own protocol filter is not relied on.
 */
#include "host/shell_plugin.h"

#include <array>
#include <cctype>

#include "host/desktop_open.h"

namespace ornifen::host {
namespace {

// Clicks the page already handled, and any but the primary button, are ignored; a text-node target
// starts the search from its parent element. A link whose href the URL parser rejects, or whose
// protocol is not listed, keeps its default behaviour.
constexpr std::string_view kLinkHandlerScript = R"js(
(function () {
  'use strict';
  var openable = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0) return;
    var start = event.target instanceof Element ? event.target
                                                : event.target && event.target.parentElement;
    var link = start && start.closest('a');
    if (!link || typeof link.href !== 'string' || link.target !== '_blank') return;
    var address;
    try {
      address = new URL(link.href);
    } catch (error) {
      return;
    }
    if (openable.indexOf(address.protocol) < 0) return;
    event.preventDefault();
    window.__ornifen__.invoke('plugin:shell|open', { path: link.href });
  });
})();
)js";

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  // The cast keeps bytes above 0x7F from reaching tolower as negative values, which the C library
  // does not accept.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with each "%" and two hex digits replaced by that byte; other text as it is.
std::string percent_decoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied as it is, so "a%41%zz" becomes "aA%zz". The
    // decoded byte can be any value, NUL included.
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The bidirectional controls (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) make an
// address show as something other than what opens.
bool holds_direction_control(std::string_view utf8) {
  // The bound keeps the two bytes after a candidate lead byte inside the text.
  for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
    if (static_cast<unsigned char>(utf8[i]) != 0xE2) continue;
    const auto second = static_cast<unsigned char>(utf8[i + 1]);
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) {
      return true;
    }
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return true;
  }
  return false;
}

// Whether a mailto address's header fields name "attach" or "attachment" (any letter case,
// escaped or not): several mail programs attach the local file that such a field names.
bool names_an_attachment(std::string_view mailto) {
  const auto query = mailto.find('?');
  if (query == std::string_view::npos) return false;
  std::string_view fields = mailto.substr(query + 1);
  while (!fields.empty()) {
    const auto end = fields.find_first_of("&?");
    const std::string_view field = fields.substr(0, end);
    const std::string name = lower_ascii(percent_decoded(field.substr(0, field.find('='))));
    if (name == "attach" || name == "attachment") return true;
    if (end == std::string_view::npos) break;
    fields.remove_prefix(end + 1);
  }
  return false;
}

std::string refusal(std::string_view address) {
  std::string text = "Refused to open \"";
  text += address;
  text += "\": only http, https, mailto and tel addresses may be opened";
  return text;
}

std::string argument_error(std::string_view reason) {
  std::string text = "invalid args `path` for command `open`: ";
  text += reason;
  return text;
}

class ShellPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "shell"; }
  std::string_view page_script() const override { return kLinkHandlerScript; }

  bool handle(PluginCall& call) override {
    // Only `open` belongs here. Every other path returns true after replying exactly once, either
    // directly or from the open callback.
    if (call.command != "open") return false;
    const auto* args = std::get_if<bridge::Json>(&call.payload);
    if (args == nullptr) {
      call.reply(false, argument_error("command open expected a value for key path but the IPC "
                                       "call used a bytes payload"));
      return true;
    }
    if (!args->is_object() || !args->contains("path")) {
      call.reply(false, argument_error("command open missing required key path"));
      return true;
    }
    const bridge::Json& path = (*args)["path"];
    if (!path.is_string()) {
      call.reply(false, argument_error("expected the address as a string"));
      return true;
    }
    if (args->contains("with") && !(*args)["with"].is_null()) {
      call.reply(false,
                 "Opening with a chosen program is not supported; addresses open with "
                 "the desktop's default handler");
      return true;
    }
    auto address = openable_address(path.get<std::string>());
    if (!address) {
      call.reply(false, address.error().text);
      return true;
    }
    // The reply handle is copied into the callback, so answering does not depend on `call` after
    // handle returns.
    open_with_default_handler(*address, [reply = call.reply](Result<void> opened) {
      if (opened) {
        reply(true, nullptr);
      } else {
        reply(false, opened.error().text);
      }
    });
    return true;
  }
};

}  // namespace

Result<std::string> openable_address(std::string_view address) {
  // The scheme as RFC 3986 spells it: a letter, then letters, digits, "+", "-" or ".".
  const auto colon = address.find(':');
  // No colon, or an empty scheme as in ":x", is refused.
  if (colon == std::string_view::npos || colon == 0) return Error{refusal(address)};
  // The scheme is compared in lower case, so "HTTPS:" passes, but the address is returned in its
  // own spelling.
  const std::string scheme = lower_ascii(address.substr(0, colon));
  std::string_view rest = address.substr(colon + 1);

  static constexpr std::array<std::string_view, 4> kOpenable = {"http", "https", "mailto", "tel"};
  bool known = false;
  for (std::string_view openable : kOpenable) known = known || scheme == openable;
  if (!known || rest.empty()) return Error{refusal(address)};
  if ((scheme == "http" || scheme == "https") && (rest.size() < 3 || rest.substr(0, 2) != "//")) {
    return Error{refusal(address)};
  }
  // An address holds no blanks or control characters; a handler could read them as a
  // second argument or line.
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7f) return Error{refusal(address)};
  }
  // Handlers decode escapes before they act or show, so escaped controls count as well.
  const std::string decoded = percent_decoded(address);
  for (unsigned char c : decoded) {
    if (c < 0x20 || c == 0x7f) return Error{refusal(address)};
  }
  if (holds_direction_control(decoded)) return Error{refusal(address)};
  if (scheme == "mailto" && names_an_attachment(rest)) return Error{refusal(address)};
  return std::string(address);
}

// Each call makes a new plug-in instance, owned by the caller.
std::unique_ptr<Plugin> make_shell_plugin() { return std::make_unique<ShellPlugin>(); }

}  // namespace ornifen::host
