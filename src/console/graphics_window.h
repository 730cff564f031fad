// What the picture blit needs to know of the screen: whether the graphics
// page is on, and the window a picture must fit.
#pragma once

#include <cstdint>

namespace kn::console {

struct GraphicsWindow {
  bool graphics_mode = false;  // false while the screen is in text mode
  int16_t x_min = 0, y_min = 0, x_max = 639, y_max = 479;
};

}  // namespace kn::console
