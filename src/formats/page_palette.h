// The sixteen colours of the page: what the program loads into DAC
// registers 0..15 for its planar mode, and so the only colours a picture
// file can hold (a pixel is a colour number 0..15).
#pragma once

#include <array>

#include "formats/colour.h"

namespace kn::formats {

inline constexpr int kPageColourCount = 16;

// clang-format off
// As the DAC holds them, 6 bits a channel.
inline constexpr std::array<Rgb6, kPageColourCount> kPageDac = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black blue green cyan
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red magenta brown grey
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // dark grey, light b/g/c
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},  // light r/m, yellow, white
}};
// clang-format on

// As the screen shows them and PNG files hold them, 8 bits a channel.
constexpr std::array<Rgb8, kPageColourCount> MakePagePalette() {
  std::array<Rgb8, kPageColourCount> out{};
  for (int i = 0; i < kPageColourCount; ++i) out[i] = ToRgb8(kPageDac[i]);
  return out;
}
inline constexpr std::array<Rgb8, kPageColourCount> kPagePalette = MakePagePalette();

}  // namespace kn::formats
