// Colour values of the VGA DAC, and the conversion of a 6-bit DAC level to 8
// bits that every renderer uses.
#pragma once

#include <cstdint>

namespace kn::platform {

struct Rgb6 {
  uint8_t r, g, b;  // 0..63
  friend constexpr bool operator==(Rgb6, Rgb6) = default;
};

struct Rgb8 {
  uint8_t r, g, b;
  friend constexpr bool operator==(Rgb8, Rgb8) = default;
};

constexpr uint8_t Dac6To8(uint8_t v) { return static_cast<uint8_t>((v & 0x3F) * 255 / 63); }
constexpr Rgb8 ToRgb8(Rgb6 c) { return {Dac6To8(c.r), Dac6To8(c.g), Dac6To8(c.b)}; }

}  // namespace kn::platform
