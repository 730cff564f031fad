// The colour tables that the console loads for its two screen modes.
#pragma once

#include <array>
#include <cstdint>

#include "formats/colour.h"
#include "formats/page_palette.h"

namespace kn::console {

using formats::Rgb6;

// The 80x25 colour text mode takes the BIOS's own palette registers 0..15
// (firmware::kEgaPalette), with this border.
inline constexpr uint8_t kTextModeBorder = 0x00;

// clang-format off
// Palette registers 0..15 of the 640x480 planar mode: the identity, so a
// pixel value selects DAC register 0..15 directly.
inline constexpr std::array<uint8_t, 16> kPlanarModePalette = {0, 1, 2,  3,  4,  5,  6,  7,
                                                               8, 9, 10, 11, 12, 13, 14, 15};
// clang-format on
inline constexpr uint8_t kPlanarModeBorder = 0x10;

// DAC registers 0..15 of the planar mode: the sixteen colours of the page.
inline constexpr std::array<Rgb6, 16> kPlanarModeDac = formats::kPageDac;

}  // namespace kn::console
