// Colour values of the VGA DAC, and the conversion of a 6-bit DAC level to 8
// bits that every renderer uses.
#pragma once

#include <cstdint>

namespace kn::hardware {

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

// The 64 colours of the EGA-compatible palette that the VGA holds in DAC
// registers 0..63 after power-on and after a mode set: bits 0-2 add 2/3 of
// blue, green, red, bits 3-5 add 1/3.
constexpr Rgb6 EgaColour(int i) {
  auto level = [i](int high_bit, int low_bit) {
    return static_cast<uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace kn::hardware
