// Colour values: 6 bits a channel as the VGA's DAC holds them, 8 as files
// and screens show them, and the conversion from the one to the other that
// every renderer and the clip utility use.
#pragma once

#include <cstdint>

namespace kn::formats {

struct Rgb6 {
  uint8_t r, g, b;  // 0..63
  friend constexpr bool operator==(Rgb6, Rgb6) = default;
};

struct Rgb8 {
  uint8_t r, g, b;
  friend constexpr bool operator==(Rgb8, Rgb8) = default;
};

constexpr uint8_t Dac6To8(uint8_t v) {
  return static_cast<uint8_t>((v & 0x3F) * 255 / 63);
}
constexpr Rgb8 ToRgb8(Rgb6 c) {
  return {Dac6To8(c.r), Dac6To8(c.g), Dac6To8(c.b)};
}

}  // namespace kn::formats
