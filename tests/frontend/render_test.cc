// The renderer, driven through the machine: text memory, the CRTC's start
// address, plane bytes, the attribute palette and the DAC.
#include "frontend/render/render.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/palette.h"
#include "firmware/bios_data_area.h"
#include "firmware/font.h"
#include "hardware/ports.h"
#include "pc/machine.h"

namespace kn::frontend {
namespace {

using formats::Rgb6;
using formats::Rgb8;

inline constexpr uint32_t kTextBase = hardware::kTextMemoryStart;

class RenderTest : public ::testing::Test {
 protected:
  void PutCell(int row, int column, uint8_t code, uint8_t attribute, uint16_t page = 0) {
    uint32_t at = kTextBase + page + (row * kTextColumns + column) * 2;
    machine_.memory().Write8(at, code);
    machine_.memory().Write8(at + 1, attribute);
  }
  std::vector<Rgb8> Rgb() {
    std::vector<Rgb8> out(ScreenSizeOf(machine_.vga()).pixels());
    RenderRgb(machine_, out);
    return out;
  }
  std::vector<uint8_t> Indexed() {
    std::vector<uint8_t> out(ScreenSizeOf(machine_.vga()).pixels());
    RenderIndexed(machine_, out);
    return out;
  }
  void LoadPlanarPage() {
    machine_.video().SetMode(firmware::kBiosModePlanar);
    std::array<uint8_t, 17> registers{};
    for (int i = 0; i < 16; ++i) registers[i] = console::kPlanarModePalette[i];
    registers[16] = console::kPlanarModeBorder;
    machine_.video().SetAllPaletteRegisters(registers);
    machine_.video().SetDacBlock(0, console::kPlanarModeDac);
  }
  // Pixel (x, y) of the page gets `colour`, plane by plane.
  void PutPixel(int x, int y, uint8_t colour) {
    auto offset = static_cast<uint16_t>(y * 80 + x / 8);
    auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int p = 0; p < 4; ++p) {
      uint8_t byte = machine_.vga().PeekPlane(p, offset);
      byte = (colour >> p) & 1 ? (byte | bit) : (byte & ~bit);
      machine_.vga().PokePlane(p, offset, byte);
    }
  }

  pc::Machine machine_;
};

TEST_F(RenderTest, ScreenSizes) {
  EXPECT_EQ(ScreenSizeOf(machine_.vga()), (ScreenSize{720, 400}));
  LoadPlanarPage();
  EXPECT_EQ(ScreenSizeOf(machine_.vga()), (ScreenSize{640, 480}));
}

TEST_F(RenderTest, TextCellIsItsGlyphInItsColours) {
  // Yellow on blue: attribute 1Eh through the text palette (1 -> DAC 01h, E -> DAC 3Eh).
  PutCell(2, 3, 'A', 0x1E);
  std::vector<Rgb8> pixels = Rgb();
  const Rgb8 blue{0, 0, 170}, yellow{255, 255, 85};
  for (int line = 0; line < kCellHeight; ++line) {
    uint8_t bits = firmware::kFont8x16['A' * firmware::kGlyphHeight + line];
    for (int dot = 0; dot < kCellWidth; ++dot) {
      bool on = dot < 8 && (bits & (0x80 >> dot));
      Rgb8 pixel = pixels[(2 * kCellHeight + line) * kTextWidth + 3 * kCellWidth + dot];
      ASSERT_EQ(pixel, on ? yellow : blue) << "line " << line << " dot " << dot;
    }
  }
  // The cells around it are the blank screen: light grey spaces on black.
  EXPECT_EQ(pixels[(2 * kCellHeight) * kTextWidth + 2 * kCellWidth + 8], (Rgb8{0, 0, 0}));
}

TEST_F(RenderTest, NinthColumnRepeatsTheEighthOnlyForLineGraphics) {
  struct Case {
    uint8_t code;
    bool repeats;
  };
  const Case cases[] = {{0xC4, true},  {0xC0, true},  {0xDF, true}, {0x41, false},
                        {0xBF, false}, {0xE0, false}, {0xDB, true}};
  int column = 0;
  for (const Case& c : cases) PutCell(0, column++, c.code, 0x0F);
  std::vector<Rgb8> pixels = Rgb();
  const Rgb8 white{255, 255, 255}, black{0, 0, 0};
  column = 0;
  for (const Case& c : cases) {
    int lit_eighth = 0;
    for (int line = 0; line < kCellHeight; ++line) {
      const Rgb8* row = &pixels[line * kTextWidth + column * kCellWidth];
      bool eighth = firmware::kFont8x16[c.code * firmware::kGlyphHeight + line] & 0x01;
      lit_eighth += eighth;
      EXPECT_EQ(row[8], c.repeats && eighth ? white : black)
          << "code " << std::hex << int{c.code} << " line " << line;
    }
    // A line-graphics glyph that reaches its right edge, so the rule is seen.
    if (c.code == 0xC4 || c.code == 0xDB) {
      EXPECT_GT(lit_eighth, 0);
    }
    ++column;
  }
}

TEST_F(RenderTest, BlinkBitShowsThePlainBackground) {
  PutCell(0, 0, ' ', 0x9E);  // blinking, background 1 (blue), not 9
  EXPECT_EQ(Rgb()[0], (Rgb8{0, 0, 170}));
}

TEST_F(RenderTest, TextStartsAtTheCrtcStartAddress) {
  PutCell(0, 0, 0xDB, 0x0C, 0x1000);  // full block, light red, on page 1
  PutCell(0, 0, ' ', 0x00);           // page 0 stays black
  const Rgb8 red{255, 85, 85};
  const Rgb8 black{0, 0, 0};

  // Character cell 800h is byte 1000h of text memory.
  machine_.Out16(hardware::ports::kCrtcIndex, 0x080C);
  machine_.Out16(hardware::ports::kCrtcIndex, 0x000D);
  EXPECT_EQ(Rgb()[0], red);
  // The BIOS data area is the BIOS's note of the page, not what the CRTC shows.
  machine_.bda().Set(firmware::bda::kPageStart, 0);
  EXPECT_EQ(Rgb()[0], red);
  // The BIOS's page select programs the CRTC.
  machine_.video().SelectPage(0);
  EXPECT_EQ(Rgb()[0], black);
  machine_.video().SelectPage(1);
  EXPECT_EQ(Rgb()[0], red);
}

TEST_F(RenderTest, PlanarPageStartsAtTheCrtcStartAddress) {
  LoadPlanarPage();
  PutPixel(3, 1, 12);
  std::vector<uint8_t> from_zero = Indexed();
  const uint8_t lit = from_zero[kPlanarWidth + 3];
  const uint8_t background = from_zero[3];
  ASSERT_NE(lit, background);
  // Start one scan line (80 bytes) on: the pixel moves to the top line.
  machine_.Out16(hardware::ports::kCrtcIndex, 0x500D);
  std::vector<uint8_t> shifted = Indexed();
  EXPECT_EQ(shifted[3], lit);
  EXPECT_EQ(shifted[kPlanarWidth + 3], background);
}

TEST_F(RenderTest, PaletteAndDacChangesShow) {
  PutCell(0, 0, 0xDB, 0x07);  // full block in colour 7
  std::vector<uint8_t> indexed = Indexed();
  EXPECT_EQ(indexed[0], 0x07);
  EXPECT_EQ(Rgb()[0], (Rgb8{170, 170, 170}));

  machine_.vga().SetDac(0x07, Rgb6{63, 0, 21});
  EXPECT_EQ(Rgb()[0], (Rgb8{255, 0, 85}));

  machine_.vga().SetPaletteRegister(7, 0x2A);
  machine_.vga().SetDac(0x2A, Rgb6{1, 2, 3});
  EXPECT_EQ(Indexed()[0], 0x2A);
  EXPECT_EQ(Rgb()[0], (Rgb8{4, 8, 12}));  // v * 255 / 63, rounded down

  std::vector<Rgba> rgba(kTextWidth * kTextHeight);
  RenderRgba(machine_, rgba);
  EXPECT_EQ(rgba[0], 0xFF0C0804u);  // R, G, B, A in memory order
}

TEST_F(RenderTest, PlanarPixelsAreTheirPaletteColours) {
  LoadPlanarPage();
  const int y = 123;
  for (int c = 0; c < 16; ++c) PutPixel(100 + c, y, static_cast<uint8_t>(c));
  PutPixel(639, 479, 15);
  std::vector<Rgb8> pixels = Rgb();
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(pixels[y * kPlanarWidth + 100 + c], formats::ToRgb8(console::kPlanarModeDac[c]))
        << "colour " << c;
  }
  EXPECT_EQ(pixels[y * kPlanarWidth + 99], (Rgb8{0, 0, 0}));
  EXPECT_EQ(pixels[y * kPlanarWidth + 100 + 6], (Rgb8{170, 85, 0}));  // brown
  EXPECT_EQ(pixels[479 * kPlanarWidth + 639], (Rgb8{255, 255, 255}));
  EXPECT_EQ(Indexed()[y * kPlanarWidth + 100 + 9], 9);
}

TEST_F(RenderTest, PlanarColoursGoThroughThePaletteRegisters) {
  LoadPlanarPage();
  PutPixel(0, 0, 4);
  machine_.vga().SetPaletteRegister(4, 0x3F);
  machine_.vga().SetDac(0x3F, Rgb6{0, 63, 0});
  EXPECT_EQ(Indexed()[0], 0x3F);
  EXPECT_EQ(Rgb()[0], (Rgb8{0, 255, 0}));
}

// The colour numbers through the 16 shown colours are the RGB picture, on
// screens whose colours go through every stage: blink, palette registers,
// colour plane enable, colour select and the DAC.
TEST_F(RenderTest, ColourNumbersThroughTheShownColoursAreThePicture) {
  auto same_as_rgb = [this](const char* what) {
    SCOPED_TRACE(what);
    std::vector<uint8_t> numbers(ScreenSizeOf(machine_.vga()).pixels());
    RenderColourNumbers(machine_, numbers);
    ShownColours colours = ShownColoursOf(machine_.vga());
    std::vector<Rgb8> rgb = Rgb();
    for (size_t i = 0; i < rgb.size(); ++i) {
      ASSERT_LT(numbers[i], 16) << "pixel " << i;
      ASSERT_EQ(colours[numbers[i]], rgb[i]) << "pixel " << i;
    }
  };
  for (int c = 0; c < 256; ++c)
    PutCell(c / 80, c % 80, static_cast<uint8_t>(c), static_cast<uint8_t>(c));
  same_as_rgb("text, every attribute, blinking");
  machine_.vga().SetPaletteRegister(3, 0x3E);
  machine_.vga().SetDac(0x3E, Rgb6{10, 20, 30});
  same_as_rgb("text, a palette register and the DAC changed");

  LoadPlanarPage();
  for (int x = 0; x < 640; ++x) PutPixel(x, x % 480, static_cast<uint8_t>(x % 16));
  same_as_rgb("the page, every colour");
  machine_.vga().SetPaletteRegister(9, 0x01);  // two numbers, one colour
  machine_.vga().SetDac(0x05, Rgb6{63, 63, 0});
  same_as_rgb("the page, a palette register and the DAC changed");
  auto attribute = [this](uint8_t index, uint8_t value) {
    machine_.In8(hardware::ports::kInputStatus1);  // the flip-flop to the index
    machine_.Out8(hardware::ports::kAttributeIndex, index);
    machine_.Out8(hardware::ports::kAttributeIndex, value);
  };
  attribute(0x12, 0x07);  // colour plane enable: plane 3 hidden
  attribute(0x14, 0x04);  // colour select: DAC bits 6-7 from here
  machine_.vga().SetDac(0x41, Rgb6{0, 30, 60});
  same_as_rgb("the page, a plane hidden and the colour select set");
}

TEST_F(RenderTest, TooSmallABufferIsRefused) {
  std::vector<Rgb8> small(100);
  EXPECT_THROW(RenderRgb(machine_, small), std::invalid_argument);
}

}  // namespace
}  // namespace kn::frontend
