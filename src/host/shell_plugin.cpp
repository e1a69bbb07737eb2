#include "host/shell_plugin.h"

#include <array>
#include <cctype>

#include "host/desktop_open.h"

namespace ornifen::host {
namespace {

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
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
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
    if (call.command != "open") return false;
    const auto* args = std::get_if<commands::Json>(&call.payload);
    if (args == nullptr) {
      call.reply(false, argument_error("command open expected a value for key path but the IPC "
                                       "call used a bytes payload"));
      return true;
    }
    if (!args->is_object() || !args->contains("path")) {
      call.reply(false, argument_error("command open missing required key path"));
      return true;
    }
    const commands::Json& path = (*args)["path"];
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
  if (colon == std::string_view::npos || colon == 0) return Error{refusal(address)};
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
  return std::string(address);
}

std::unique_ptr<Plugin> make_shell_plugin() { return std::make_unique<ShellPlugin>(); }

}  // namespace ornifen::host
