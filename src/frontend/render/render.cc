#include "frontend/render/render.h"

#include <cstring>
#include <stdexcept>

#include "firmware/font.h"

namespace kn::frontend {
namespace {

using formats::Rgb8;
using hardware::AttributeRegisters;
using hardware::ScanLines;
using hardware::Vga;

// Attribute mode control bits.
inline constexpr uint8_t kLineGraphicsEnable = 0x04;  // 9th dot repeats the 8th for C0h-DFh
inline constexpr uint8_t kBlinkEnable = 0x08;  // attribute bit 7 blinks instead of brightening
inline constexpr uint8_t kPaletteBits54Select = 0x80;  // colour select bits 0-1 give DAC bits 4-5

inline constexpr uint8_t kFirstLineGraphic = 0xC0;
inline constexpr uint8_t kLastLineGraphic = 0xDF;
inline constexpr int kBytesPerScanLine = kPlanarWidth / 8;
inline constexpr uint16_t kTextMemoryMask = hardware::kTextMemorySize - 1;

// For a plane byte, eight bytes of 0 or 1, leftmost pixel (bit 7) first, so
// that four planes shifted by their number and or-ed give eight pixel values.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 8; ++k) {
      if (b & (0x80 >> k)) table[b] |= uint64_t{1} << (8 * k);
    }
  }
  return table;
}();

template <typename Pixel>
using ColourTable = std::array<Pixel, 16>;

// For each 4-bit colour, the pixel of the DAC register it shows.
template <typename Pixel, typename FromDac>
ColourTable<Pixel> ColoursOf(const Vga& vga, FromDac from_dac) {
  ColourTable<Pixel> table{};
  for (int c = 0; c < 16; ++c) {
    table[c] = from_dac(DacIndexOf(vga.attribute(), static_cast<uint8_t>(c)));
  }
  return table;
}

// Two neighbouring pixels, written in one store.
template <typename Pixel>
struct PixelPair {
  Pixel left, right;
};

template <typename Pixel>
void RenderPlanar(const Vga& vga, uint16_t start, const ColourTable<Pixel>& colours,
                  const ScanLines& lines, Pixel* out) {
  // Every pair of 4-bit pixel values, as a pair of output pixels.
  std::array<PixelPair<Pixel>, 256> pairs;
  for (int v = 0; v < 256; ++v) pairs[v] = {colours[v & 0x0F], colours[v >> 4]};
  static_assert(sizeof(PixelPair<Pixel>) == 2 * sizeof(Pixel));
  for (int y = 0; y < kPlanarHeight; ++y) {
    if (!lines.test(static_cast<size_t>(y))) continue;
    Pixel* p = out + y * kPlanarWidth;
    const int line_start = start + y * kBytesPerScanLine;
    for (int byte = 0; byte < kBytesPerScanLine; ++byte) {
      uint32_t word = vga.PeekPacked(static_cast<uint16_t>(line_start + byte));
      uint64_t values = kSpreadBits[word & 0xFF] | kSpreadBits[(word >> 8) & 0xFF] << 1 |
                        kSpreadBits[(word >> 16) & 0xFF] << 2 | kSpreadBits[word >> 24] << 3;
      // Byte k now holds pixel k in its low half and pixel k + 1 in its high half.
      values |= values >> 4;
      std::memcpy(p, &pairs[values & 0xFF], sizeof(PixelPair<Pixel>));
      std::memcpy(p + 2, &pairs[(values >> 16) & 0xFF], sizeof(PixelPair<Pixel>));
      std::memcpy(p + 4, &pairs[(values >> 32) & 0xFF], sizeof(PixelPair<Pixel>));
      std::memcpy(p + 6, &pairs[(values >> 48) & 0xFF], sizeof(PixelPair<Pixel>));
      p += 8;
    }
  }
}

template <typename Pixel>
void RenderText(const Vga& vga, uint16_t page_start, const ColourTable<Pixel>& colours,
                const ScanLines& lines, Pixel* out) {
  const auto& text = vga.text_memory();
  uint8_t mode = vga.attribute().mode_control;
  uint8_t background_mask = (mode & kBlinkEnable) ? 0x07 : 0x0F;
  bool line_graphics = (mode & kLineGraphicsEnable) != 0;

  // Per cell of a row: its glyph, and its two colours as the four pairs two
  // glyph bits can give (index: left bit in bit 1, right bit in bit 0).
  struct Cell {
    const uint8_t* glyph;
    std::array<PixelPair<Pixel>, 4> pairs;
    bool ninth_repeats;
  };
  std::array<Cell, kTextColumns> cells;
  for (int row = 0; row < kTextRows; ++row) {
    bool any = false;
    for (int line = 0; line < kCellHeight; ++line) {
      const int y = row * kCellHeight + line;
      any = any || lines.test(static_cast<size_t>(y));
    }
    if (!any) continue;
    for (int column = 0; column < kTextColumns; ++column) {
      int offset = page_start + (row * kTextColumns + column) * 2;
      uint8_t code = text[offset & kTextMemoryMask];
      uint8_t attribute = text[(offset + 1) & kTextMemoryMask];
      Pixel fg = colours[attribute & 0x0F];
      Pixel bg = colours[(attribute >> 4) & background_mask];
      cells[column] = {&firmware::kFont8x16[code * firmware::kGlyphHeight],
                       {{{bg, bg}, {bg, fg}, {fg, bg}, {fg, fg}}},
                       line_graphics && code >= kFirstLineGraphic && code <= kLastLineGraphic};
    }
    for (int line = 0; line < kCellHeight; ++line) {
      const int y = row * kCellHeight + line;
      if (!lines.test(static_cast<size_t>(y))) continue;
      Pixel* p = out + y * kTextWidth;
      for (const Cell& cell : cells) {
        unsigned bits = cell.glyph[line];
        for (int k = 0; k < 4; ++k) {
          const PixelPair<Pixel>& pair = cell.pairs[(bits >> (6 - 2 * k)) & 0x03];
          p[2 * k] = pair.left;
          p[2 * k + 1] = pair.right;
        }
        // The 9th dot: the 8th again for line graphics, else the background.
        p[8] = cell.pairs[cell.ninth_repeats && (bits & 0x01) ? 3 : 0].left;
        p += kCellWidth;
      }
    }
  }
}

template <typename Pixel>
void Render(const pc::Machine& machine, std::span<Pixel> out, const ColourTable<Pixel>& colours,
            const ScanLines& lines) {
  const Vga& vga = machine.vga();
  if (static_cast<int>(out.size()) < ScreenSizeOf(vga).pixels()) {
    throw std::invalid_argument("frame buffer too small for the screen");
  }
  if (vga.display_mode() == hardware::DisplayMode::kPlanar640x480) {
    RenderPlanar(vga, DisplayStart(vga), colours, lines, out.data());
  } else {
    RenderText(vga, DisplayStart(vga), colours, lines, out.data());
  }
}

ScanLines AllLinesOf(const Vga& vga) {
  ScanLines lines;
  for (int y = 0; y < ScreenSizeOf(vga).height; ++y) lines.set(static_cast<size_t>(y));
  return lines;
}

}  // namespace

uint16_t TextPageStart(const Vga& vga) {
  // The CRTC counts character cells: two bytes of text memory each.
  return static_cast<uint16_t>(vga.crtc().start_address() * 2);
}

uint16_t DisplayStart(const Vga& vga) {
  if (vga.display_mode() == hardware::DisplayMode::kPlanar640x480) {
    return vga.crtc().start_address();
  }
  return TextPageStart(vga);
}

ScreenSize ScreenSizeOf(const Vga& vga) {
  if (vga.display_mode() == hardware::DisplayMode::kPlanar640x480) {
    return {kPlanarWidth, kPlanarHeight};
  }
  return {kTextWidth, kTextHeight};
}

uint8_t DacIndexOf(const AttributeRegisters& attribute, uint8_t colour) {
  uint8_t value = attribute.palette[colour & attribute.colour_plane_enable & 0x0F];
  auto high = static_cast<uint8_t>((attribute.colour_select & 0x0C) << 4);
  if (attribute.mode_control & kPaletteBits54Select) {
    return static_cast<uint8_t>(high | (attribute.colour_select & 0x03) << 4 | (value & 0x0F));
  }
  return static_cast<uint8_t>(high | (value & 0x3F));
}

Palette PaletteOf(const Vga& vga) {
  Palette palette{};
  for (int i = 0; i < 256; ++i) palette[i] = formats::ToRgb8(vga.dac()[i]);
  return palette;
}

ShownColours ShownColoursOf(const Vga& vga) {
  return ColoursOf<Rgb8>(vga, [&vga](uint8_t i) { return formats::ToRgb8(vga.dac()[i]); });
}

void RenderPixels(const pc::Machine& machine, std::span<uint32_t> out, PixelLayout layout,
                  const ScanLines& lines) {
  const auto& dac = machine.vga().dac();
  auto pixel = [&dac, layout](uint8_t i) {
    formats::Rgb8 c = formats::ToRgb8(dac[i]);
    return uint32_t{c.r} << layout.red_shift | uint32_t{c.g} << layout.green_shift |
           uint32_t{c.b} << layout.blue_shift | layout.opaque;
  };
  Render(machine, out, ColoursOf<uint32_t>(machine.vga(), pixel), lines);
}

void RenderRgba(const pc::Machine& machine, std::span<Rgba> out) {
  RenderPixels(machine, out, kRgbaLayout, AllLinesOf(machine.vga()));
}

void RenderRgb(const pc::Machine& machine, std::span<Rgb8> out) {
  Render(machine, out, ShownColoursOf(machine.vga()), AllLinesOf(machine.vga()));
}

void RenderIndexed(const pc::Machine& machine, std::span<uint8_t> out, const ScanLines& lines) {
  Render(machine, out, ColoursOf<uint8_t>(machine.vga(), [](uint8_t i) { return i; }), lines);
}

void RenderIndexed(const pc::Machine& machine, std::span<uint8_t> out) {
  RenderIndexed(machine, out, AllLinesOf(machine.vga()));
}

void RenderColourNumbers(const pc::Machine& machine, std::span<uint8_t> out) {
  ColourTable<uint8_t> numbers{};
  for (int c = 0; c < 16; ++c) numbers[c] = static_cast<uint8_t>(c);
  Render(machine, out, numbers, AllLinesOf(machine.vga()));
}

}  // namespace kn::frontend
