// BIOS video modes as the console tells them apart.
#pragma once

#include <cstdint>

namespace kn::console {

// 40- and 80-column text, colour or not, and monochrome text.
constexpr bool IsTextBiosMode(uint8_t mode) {
  return mode <= 0x03 || mode == 0x07;
}

}  // namespace kn::console
