// The shell-open plug-in (family "shell"): its command `open` opens a web, "mailto:" or
// "tel:" address with the desktop's default handler, and its page script sends clicks on
// such links with target="_blank" there instead of into the window. The start-up
// registers it with its default settings.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "host/plugin.h"

namespace ornifen::host {

std::unique_ptr<Plugin> make_shell_plugin();

// `address` when it may be opened (an http, https, mailto or tel address), otherwise the
// refusal text.
Result<std::string> openable_address(std::string_view address);

}  // namespace ornifen::host
