// The window icon compiled into the program: 16 by 16 pixels, 4 bytes a pixel in the order
// red, green, blue, alpha, rows from the top. The start-up puts it into the host's context;
// the host shows it as the window's icon. Generated from icons/icon.svg.
#pragma once

#include <cstdint>
#include <span>

namespace ornifen::config {

struct WindowIcon {
  int width;
  int height;
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes
};

const WindowIcon& window_icon();

}  // namespace ornifen::config
