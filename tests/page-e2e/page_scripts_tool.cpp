// Writes the scripts that the window's host places in every page of the application, as one
// JSON object {"bridge": text, "relay": text, "channel": name}, so that the browser suite runs
// the very bridge and relay the program's window runs. A test tool.
#include <nlohmann/json.hpp>

#include <iostream>
#include <string>

#include "host/page_scripts.h"

int main() {
  using ornifen::host::bridge_relay_script;
  using ornifen::host::command_bridge_script;
  using ornifen::host::kBridgeChannel;
  const nlohmann::json scripts{{"bridge", std::string(command_bridge_script())},
                               {"relay", std::string(bridge_relay_script())},
                               {"channel", std::string(kBridgeChannel)}};
  std::cout << scripts.dump() << '\n';
  return std::cout.good() ? 0 : 1;
}
