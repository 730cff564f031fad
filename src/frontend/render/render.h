// The one renderer of the screen: what the VGA shows now, as pixels. Every
// front end and recorder draws through it, so a shot, a GIF frame and the
// window agree to the pixel.
//
// Text mode is drawn 720x400 (80x25 cells of 9x16 dots), the planar page
// 640x480. Colours go through the attribute palette registers and the DAC.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "formats/colour.h"
#include "hardware/vga_changes.h"
#include "pc/machine.h"

namespace kn::frontend {

// The screens' rows of pixels are the VGA's scan lines.
inline constexpr int kTextColumns = hardware::kTextColumns;
inline constexpr int kTextRows = hardware::kTextRows;
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = hardware::kTextScanLinesPerRow;
inline constexpr int kTextWidth = kTextColumns * kCellWidth;  // 720
inline constexpr int kTextHeight = hardware::kTextScanLines;  // 400
inline constexpr int kPlanarWidth = hardware::kPlanarBytesPerLine * 8;
inline constexpr int kPlanarHeight = hardware::kPlanarScanLines;
// Room for either screen: the width of text, the height of the page.
inline constexpr int kMaxScreenWidth = kTextWidth;
inline constexpr int kMaxScreenHeight = kPlanarHeight;

struct ScreenSize {
  int width;
  int height;
  int pixels() const { return width * height; }
  friend bool operator==(ScreenSize, ScreenSize) = default;
};

// Where a 32-bit pixel keeps its 8-bit red, green and blue, and the bits
// (alpha, say) that every pixel has set.
struct PixelLayout {
  int red_shift;
  int green_shift;
  int blue_shift;
  uint32_t opaque;
};

// A pixel as four bytes R, G, B, A in memory order (alpha opaque).
using Rgba = uint32_t;
inline constexpr PixelLayout kRgbaLayout = {0, 8, 16, 0xFF000000u};

// The DAC as 8-bit colours.
using Palette = std::array<formats::Rgb8, 256>;

ScreenSize ScreenSizeOf(const hardware::Vga& vga);

// DAC register shown for a 4-bit colour (a pixel value or an attribute's
// foreground or background), through the attribute controller.
uint8_t DacIndexOf(const hardware::AttributeRegisters& attribute, uint8_t colour);

Palette PaletteOf(const hardware::Vga& vga);

// Where in text memory the text screen starts: the CRTC's start address,
// in bytes.
uint16_t TextPageStart(const hardware::Vga& vga);
// Where the display begins in video memory: the CRTC's start address, a
// plane offset in the planar mode, a byte of text memory in the text mode.
uint16_t DisplayStart(const hardware::Vga& vga);

// The colour each of the 16 colour numbers shows (pixel values of the page,
// foregrounds and backgrounds of text attributes): no screen of these modes
// shows any other.
using ShownColours = std::array<formats::Rgb8, 16>;
ShownColours ShownColoursOf(const hardware::Vga& vga);

// Each writes ScreenSizeOf(vga).pixels() pixels, row by row, into `out`,
// which must hold at least that many. The machine is only peeked at.
void RenderRgba(const pc::Machine& machine, std::span<Rgba> out);
void RenderRgb(const pc::Machine& machine, std::span<formats::Rgb8> out);
// DAC indices 0..255, to be shown through PaletteOf().
void RenderIndexed(const pc::Machine& machine, std::span<uint8_t> out);
// Colour numbers 0..15, to be shown through ShownColoursOf().
void RenderColourNumbers(const pc::Machine& machine, std::span<uint8_t> out);

// Only the rows of `lines`, the rest of `out` as it was: for a viewer that
// keeps the screen and draws again what changed (see ScreenChanges).
void RenderPixels(const pc::Machine& machine, std::span<uint32_t> out, PixelLayout layout,
                  const hardware::ScanLines& lines);
void RenderIndexed(const pc::Machine& machine, std::span<uint8_t> out,
                   const hardware::ScanLines& lines);

}  // namespace kn::frontend
