// The video BIOS through the machine: modes and what they leave in the BIOS
// data area, the cursor, scrolling, character output, the font vector,
// palettes and the functionality query.
#include "firmware/bios_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "firmware/bios_data_area.h"
#include "firmware/font.h"
#include "pc/machine.h"

namespace kn::firmware {
namespace {

using formats::Rgb6;
using hardware::DisplayMode;
using hardware::FarPtr;
using hardware::kTextMemoryStart;
using hardware::Linear;
using hardware::Memory;
using pc::Machine;
using pc::MachineConfig;

inline constexpr int kColumns = 80;
inline constexpr int kTextRows = 25;
// The EGA colours, as the palette registers hold them.
inline constexpr std::array<uint8_t, 16> kExpectedPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

class BiosVideoTest : public ::testing::Test {
 protected:
  BiosVideo& video() { return machine_.video(); }
  Memory& memory() { return machine_.memory(); }
  const BiosDataArea& bda() { return machine_.bda(); }
  uint16_t Cell(int row, int column, uint16_t page_start = 0) {
    return memory().Peek16(kTextMemoryStart + page_start + (row * kColumns + column) * 2);
  }
  void SetCell(int row, int column, uint16_t word) {
    memory().Write16(kTextMemoryStart + (row * kColumns + column) * 2, word);
  }
  // Every cell gets its own character (row) and attribute (column).
  void FillScreen() {
    for (int row = 0; row < kTextRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        SetCell(row, column, static_cast<uint16_t>(column << 8 | ('A' + row)));
      }
    }
  }
  // Scan line y of byte column x as a colour per plane.
  std::array<uint8_t, 4> PlanarByte(int y, int x) {
    std::array<uint8_t, 4> planes{};
    for (int p = 0; p < 4; ++p)
      planes[p] = machine_.vga().PeekPlane(p, static_cast<uint16_t>(y * kColumns + x));
    return planes;
  }

  Machine machine_;
};

TEST_F(BiosVideoTest, PowerOnIsColourTextWithTheEquipmentByteSaying80Columns) {
  EXPECT_EQ(video().GetMode().mode, kBiosModeText);
  EXPECT_EQ(bda().Get(bda::kEquipment) & 0x30, 0x20);
  EXPECT_EQ(Cell(0, 0), 0x0720);
  EXPECT_EQ(machine_.vga().display_mode(), DisplayMode::kText80x25);
}

TEST_F(BiosVideoTest, SetModeAndGetMode) {
  const struct {
    uint8_t requested;
    uint8_t mode;
    DisplayMode display;
    uint8_t rows_minus_one;
  } kCases[] = {
      {kBiosModePlanar, 0x12, DisplayMode::kPlanar640x480, 29},
      {kBiosModeText, 0x03, DisplayMode::kText80x25, 24},
      {kBiosModePlanar | kBiosModeDontClear, 0x12, DisplayMode::kPlanar640x480, 29},
      {kBiosModeText | kBiosModeDontClear, 0x03, DisplayMode::kText80x25, 24},
  };
  for (const auto& c : kCases) {
    video().SetCursorPosition(0, 3, 4);
    video().SetCursorPosition(7, 5, 6);
    video().SelectPage(0);
    video().SetMode(c.requested);
    VideoModeInfo info = video().GetMode();
    EXPECT_EQ(info.mode, c.mode);
    EXPECT_EQ(info.columns, kColumns);
    EXPECT_EQ(info.page, 0);
    EXPECT_EQ(machine_.vga().display_mode(), c.display);
    EXPECT_EQ(bda().Get(bda::kVideoMode), c.mode);
    EXPECT_EQ(bda().Get(bda::kColumns), kColumns);
    EXPECT_EQ(bda().Get(bda::kRowsMinusOne), c.rows_minus_one);
    EXPECT_EQ(bda().Get(bda::kCharHeight), kGlyphHeight);
    EXPECT_EQ(bda().Get(bda::kPageStart), 0);
    EXPECT_EQ(bda().Get(bda::kActivePage), 0);
    for (int page = 0; page < 8; ++page) {
      EXPECT_EQ(bda().Get(bda::CursorPosition(page)), 0) << "page " << page;
    }
  }
}

TEST_F(BiosVideoTest, ModesTheAdapterLacksChangeNothing) {
  SetCell(3, 3, 0x1E41);
  for (uint8_t mode :
       std::initializer_list<uint8_t>{0x00, 0x04, 0x07, 0x0D, 0x10, 0x11, 0x13, 0x6A}) {
    video().SetMode(mode);
    EXPECT_EQ(video().GetMode().mode, kBiosModeText) << int{mode};
    EXPECT_EQ(Cell(3, 3), 0x1E41) << int{mode};
  }
}

TEST_F(BiosVideoTest, CursorPositionAndShapeLiveInTheDataArea) {
  const struct {
    uint8_t page, row, column;
    uint16_t bda_offset;
  } kCases[] = {{0, 0, 0, 0x50}, {0, 24, 79, 0x50}, {0, 5, 10, 0x50},
                {3, 7, 2, 0x56}, {7, 1, 1, 0x5E},   {9, 2, 3, 0x52}};  // page 9 is page 1
  for (const auto& c : kCases) {
    video().SetCursorPosition(c.page, c.row, c.column);
    EXPECT_EQ(memory().Peek16(Linear(kBdaSegment, c.bda_offset)), c.row << 8 | c.column)
        << int{c.page};
    CursorInfo cursor = video().GetCursor(c.page);
    EXPECT_EQ(cursor.row, c.row);
    EXPECT_EQ(cursor.column, c.column);
  }
  for (uint16_t shape : {uint16_t{0x2707}, uint16_t{0x0607}, uint16_t{0x0D0E}}) {
    video().SetCursorShape(shape);
    EXPECT_EQ(bda().Get(bda::kCursorShape), shape);
    EXPECT_EQ(memory().Peek8(bda::kCursorShape.linear()), shape & 0xFF);  // end line first
    EXPECT_EQ(video().GetCursor(0).shape, shape);
  }
}

// The CRTC counts character cells in the text mode and bytes in the planar
// mode, which has page 0 only; a mode set starts at 0 again.
TEST_F(BiosVideoTest, SelectPageProgramsTheCrtcStartAddress) {
  const struct {
    uint8_t mode;
    uint8_t page;
    uint16_t start;
  } kCases[] = {{kBiosModeText, 0, 0x0000},
                {kBiosModeText, 1, 0x0800},
                {kBiosModeText, 7, 0x3800},
                {kBiosModeText, 9, 0x0800},
                {kBiosModePlanar, 1, 0x0000}};
  for (const auto& c : kCases) {
    video().SetMode(c.mode);
    video().SelectPage(c.page);
    EXPECT_EQ(machine_.vga().crtc().start_address(), c.start) << int{c.mode} << " " << int{c.page};
    EXPECT_EQ(bda().Get(bda::kPageStart), c.mode == kBiosModeText ? 2 * c.start : 0);
    video().SetMode(c.mode);
    EXPECT_EQ(machine_.vga().crtc().start_address(), 0);
  }
}

TEST_F(BiosVideoTest, SelectPageMovesThePageStartAndTeletypeFollows) {
  video().SelectPage(2);
  EXPECT_EQ(bda().Get(bda::kActivePage), 2);
  EXPECT_EQ(bda().Get(bda::kPageStart), 2 * 0x1000);
  EXPECT_EQ(video().GetMode().page, 2);
  video().SetCursorPosition(2, 1, 1);
  video().Teletype('Q', 0);
  EXPECT_EQ(Cell(1, 1, 0x2000), 0x0751);
  EXPECT_EQ(Cell(1, 1), 0x0720);
  EXPECT_EQ(video().GetCursor(2).column, 2);
  EXPECT_EQ(video().GetCursor(0).column, 0);
}

struct ScrollCase {
  std::string name;
  uint8_t lines, attribute, top, left, bottom, right;
};

TEST_F(BiosVideoTest, ScrollUpMovesTheWindowAndBlanksWhatComesFree) {
  const ScrollCase kCases[] = {
      {"window one line", 1, 0x1E, 2, 10, 5, 20},
      {"window two lines", 2, 0x07, 2, 10, 5, 20},
      {"window cleared", 0, 0x4F, 2, 10, 5, 20},
      {"more lines than the window", 9, 0x4F, 2, 10, 5, 20},
      {"whole screen one line", 1, 0x07, 0, 0, 24, 79},
      {"whole screen cleared", 0, 0x07, 0, 0, 24, 79},
      {"rows 1 to 24 as the console does", 1, 0x07, 0, 0, 23, 79},
      {"bottom and right beyond the screen", 1, 0x07, 20, 70, 200, 200},
      {"one cell", 1, 0x70, 4, 4, 4, 4},
  };
  for (const ScrollCase& c : kCases) {
    FillScreen();
    video().ScrollUp(c.lines, c.attribute, c.top, c.left, c.bottom, c.right);
    int bottom = std::min<int>(c.bottom, kTextRows - 1);
    int right = std::min<int>(c.right, kColumns - 1);
    int height = bottom - c.top + 1;
    int lines = c.lines == 0 || c.lines > height ? height : c.lines;
    for (int row = 0; row < kTextRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        auto original = [&](int r) { return static_cast<uint16_t>(column << 8 | ('A' + r)); };
        uint16_t expected = original(row);
        bool inside = row >= c.top && row <= bottom && column >= c.left && column <= right;
        if (inside) {
          expected = row + lines <= bottom ? original(row + lines)
                                           : static_cast<uint16_t>(c.attribute << 8 | ' ');
        }
        ASSERT_EQ(Cell(row, column), expected) << c.name << " row " << row << " col " << column;
      }
    }
  }
}

TEST_F(BiosVideoTest, ScrollUpWithTopBelowBottomDoesNothing) {
  FillScreen();
  video().ScrollUp(1, 0x07, 6, 0, 5, 79);
  video().ScrollUp(1, 0x07, 0, 9, 24, 8);
  EXPECT_EQ(Cell(5, 0), 'A' + 5);
  EXPECT_EQ(Cell(0, 9), (9 << 8) | 'A');
}

TEST_F(BiosVideoTest, ScrollUpInThePlanarModeMovesCellRowsOfTheWindowColumns) {
  video().SetMode(kBiosModePlanar);
  // Scan line y of byte column x holds y in plane 0 and x in plane 1.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      machine_.vga().PokePlane(0, static_cast<uint16_t>(y * kColumns + x), static_cast<uint8_t>(y));
      machine_.vga().PokePlane(1, static_cast<uint16_t>(y * kColumns + x), static_cast<uint8_t>(x));
    }
  }
  constexpr int kTop = 1, kLeft = 2, kBottom = 3, kRight = 5;
  constexpr uint8_t kFill = 0x0C;  // planes 2 and 3
  video().ScrollUp(1, kFill, kTop, kLeft, kBottom, kRight);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      std::array<uint8_t, 4> expected = {static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0, 0};
      bool inside = y >= kTop * 16 && y < (kBottom + 1) * 16 && x >= kLeft && x <= kRight;
      if (inside && y < kBottom * 16) expected[0] = static_cast<uint8_t>(y + 16);
      if (inside && y >= kBottom * 16) expected = {0x00, 0x00, 0xFF, 0xFF};
      ASSERT_EQ(PlanarByte(y, x), expected) << "y " << y << " x " << x;
    }
  }
}

TEST_F(BiosVideoTest, WriteCharAndAttributeRepeatsAndLeavesTheCursor) {
  video().SetCursorPosition(0, 0, 78);
  video().WriteCharAndAttribute('*', 0, 0x1F, 5);
  for (auto [row, column] : {std::pair{0, 78}, {0, 79}, {1, 0}, {1, 1}, {1, 2}}) {
    EXPECT_EQ(Cell(row, column), 0x1F2A) << row << "," << column;
  }
  EXPECT_EQ(Cell(1, 3), 0x0720);
  EXPECT_EQ(video().GetCursor(0).column, 78);
  // The last row, as the console blanks it.
  video().SetCursorPosition(0, 24, 0);
  video().WriteCharAndAttribute(' ', 0, 0x07, 80);
  EXPECT_EQ(Cell(24, 79), 0x0720);
  // Another page: its own cursor and memory.
  video().SetCursorPosition(1, 2, 3);
  video().WriteCharAndAttribute('P', 1, 0x70, 1);
  EXPECT_EQ(Cell(2, 3, 0x1000), 0x7050);
  EXPECT_EQ(Cell(2, 3), 0x0720);
}

TEST_F(BiosVideoTest, WriteCharAndAttributeDrawsGlyphsInThePlanarMode) {
  video().SetMode(kBiosModePlanar);
  video().SetCursorPosition(0, 29, 79);
  video().WriteCharAndAttribute('A', 0, 0x0A, 1);  // colour 10: planes 1 and 3
  for (int line = 0; line < kGlyphHeight; ++line) {
    uint8_t glyph = kFont8x16['A' * kGlyphHeight + line];
    EXPECT_EQ(PlanarByte(29 * 16 + line, 79), (std::array<uint8_t, 4>{0, glyph, 0, glyph}));
  }
  // Bit 7 XORs the glyph into what is there: twice gives back the page.
  video().WriteCharAndAttribute('A', 0, 0x8A, 1);
  for (int line = 0; line < kGlyphHeight; ++line) {
    EXPECT_EQ(PlanarByte(29 * 16 + line, 79), (std::array<uint8_t, 4>{}));
  }
}

TEST_F(BiosVideoTest, TeletypeControlsWrapAndScroll) {
  const struct {
    std::string text;
    int row, column;
  } kCases[] = {
      {"abc", 0, 3},
      {"abc\r", 0, 0},
      {"abc\n", 1, 3},
      {"ab\b", 0, 1},
      {"\b", 0, 0},
      {"a\a", 0, 1},
      {std::string(80, 'x'), 1, 0},
      {std::string(81, 'x'), 1, 1},
  };
  for (const auto& c : kCases) {
    video().SetMode(kBiosModeText);
    for (char ch : c.text) video().Teletype(static_cast<uint8_t>(ch), 0);
    CursorInfo cursor = video().GetCursor(0);
    EXPECT_EQ(cursor.row, c.row) << c.text;
    EXPECT_EQ(cursor.column, c.column) << c.text;
    EXPECT_EQ(Cell(0, 0) & 0xFF, c.text[0] == '\b' ? ' ' : c.text[0]);
    if (c.text == "a\a") {
      EXPECT_EQ(Cell(0, 1), 0x0720) << "the bell prints nothing";
    }
  }
}

TEST_F(BiosVideoTest, TeletypeOnTheLastRowScrollsWithTheAttributeThere) {
  FillScreen();
  SetCell(24, 5, 0x1B00 | 'z');
  video().SetCursorPosition(0, 24, 5);
  video().Teletype('\n', 0);
  EXPECT_EQ(video().GetCursor(0).row, 24);
  EXPECT_EQ(Cell(23, 5), 0x1B00 | 'z');
  EXPECT_EQ(Cell(24, 0), 0x1B20);
  EXPECT_EQ(Cell(0, 0), 'B');
  // Writing keeps each cell's attribute.
  video().Teletype('q', 0x0F);
  EXPECT_EQ(Cell(24, 5), 0x1B00 | 'q');
}

TEST_F(BiosVideoTest, FontInfoGivesRowsAndCharacterHeight) {
  const struct {
    uint8_t mode;
    uint8_t rows_minus_one;
  } kCases[] = {{kBiosModeText, 24}, {kBiosModePlanar, 29}, {kBiosModeText, 24}};
  for (const auto& c : kCases) {
    video().SetMode(c.mode);
    FontInfo info = video().GetFontInfo();
    EXPECT_EQ(info.rows_minus_one, c.rows_minus_one) << int{c.mode};
    EXPECT_EQ(info.char_height, 16);
  }
}

TEST_F(BiosVideoTest, FontVectorPointsAtTheEightBySixteenFont) {
  video().SetMode(kBiosModePlanar);
  FarPtr font = machine_.GetVector(kGraphicsFontVector);
  EXPECT_EQ(font, kGraphicsFont8x16);
  for (int ch : {0x00, int{'A'}, int{'g'}, 0xDB, 0xFF}) {
    for (int line = 0; line < kGlyphHeight; ++line) {
      EXPECT_EQ(memory().Peek8(font.Linear() + ch * kGlyphHeight + line),
                kFont8x16[ch * kGlyphHeight + line])
          << ch << " line " << line;
    }
  }
  bool any_ink = false;
  for (int line = 0; line < kGlyphHeight; ++line) any_ink |= kFont8x16['A' * 16 + line] != 0;
  EXPECT_TRUE(any_ink);
}

TEST_F(BiosVideoTest, ModeSetLoadsTheEgaPaletteAndDac) {
  for (uint8_t mode : {kBiosModePlanar, kBiosModeText}) {
    machine_.vga().SetPaletteRegister(3, 0x3F);
    machine_.vga().SetDac(7, {1, 2, 3});
    video().SetMode(mode);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(machine_.vga().attribute().palette[i], kExpectedPalette[i]);
    EXPECT_EQ(machine_.vga().attribute().overscan, 0);
    EXPECT_EQ(machine_.vga().dac()[0x00], (formats::Rgb6{0, 0, 0}));
    EXPECT_EQ(machine_.vga().dac()[0x07], (formats::Rgb6{42, 42, 42}));
    EXPECT_EQ(machine_.vga().dac()[0x14], (formats::Rgb6{42, 21, 0}));
    EXPECT_EQ(machine_.vga().dac()[0x38], (formats::Rgb6{21, 21, 21}));
    EXPECT_EQ(machine_.vga().dac()[0x3F], (formats::Rgb6{63, 63, 63}));
  }
}

TEST_F(BiosVideoTest, PaletteAndDacCalls) {
  std::array<uint8_t, 17> values{};
  for (int i = 0; i < 16; ++i) values[i] = static_cast<uint8_t>(i);
  values[16] = 0x10;
  video().SetAllPaletteRegisters(values);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(machine_.vga().attribute().palette[i], i);
  EXPECT_EQ(machine_.vga().attribute().overscan, 0x10);

  video().SetDacRegister(16, {0, 0, 0});
  const std::array<formats::Rgb6, 3> kColours = {{{0, 0, 42}, {0, 42, 0}, {63, 63, 21}}};
  video().SetDacBlock(1, kColours);
  EXPECT_EQ(machine_.vga().dac()[1], (formats::Rgb6{0, 0, 42}));
  EXPECT_EQ(machine_.vga().dac()[3], (formats::Rgb6{63, 63, 21}));
  EXPECT_EQ(machine_.vga().dac()[16], (formats::Rgb6{0, 0, 0}));

  // With grey-scale summing on, colours arrive as their grey.
  video().SetGreyScaleSumming(true);
  video().SetDacRegister(5, {63, 0, 0});
  EXPECT_EQ(machine_.vga().dac()[5], (formats::Rgb6{19, 19, 19}));
  video().SetGreyScaleSumming(false);
  video().SetDacRegister(5, {63, 0, 0});
  EXPECT_EQ(machine_.vga().dac()[5], (formats::Rgb6{63, 0, 0}));
}

bool ListsMode(Machine& machine, uint8_t mode) {
  VideoState state = machine.video().QueryState();
  uint8_t byte = machine.memory().Peek8(state.static_table.Linear() + mode / 8);
  return (byte >> (mode % 8)) & 1;
}

TEST_F(BiosVideoTest, QueryStateListsTheModesTheAdapterSets) {
  VideoState state = video().QueryState();
  EXPECT_EQ(state.mode, kBiosModeText);
  EXPECT_GE(state.active_display, 6);
  EXPECT_NE(state.active_display, kDisplayVgaMono);
  EXPECT_TRUE(ListsMode(machine_, kBiosModeText));
  EXPECT_TRUE(ListsMode(machine_, kBiosModePlanar));
  // What it lists, it sets.
  for (int mode = 0; mode < 0x14; ++mode) {
    if (!ListsMode(machine_, static_cast<uint8_t>(mode))) continue;
    video().SetMode(static_cast<uint8_t>(mode));
    EXPECT_EQ(video().GetMode().mode, mode);
    EXPECT_EQ(video().QueryState().mode, mode);
  }
}

TEST(BiosVideoWithoutPlanarModeTest, ModeTwelveIsNotListedAndNotSet) {
  Machine machine(MachineConfig{.has_planar_mode = false});
  EXPECT_FALSE(ListsMode(machine, kBiosModePlanar));
  EXPECT_TRUE(ListsMode(machine, kBiosModeText));
  machine.memory().Write16(kTextMemoryStart, 0x1E41);
  machine.video().SetCursorPosition(0, 4, 5);
  machine.vga().ResetCounters();
  for (uint8_t mode : {kBiosModePlanar, uint8_t{kBiosModePlanar | kBiosModeDontClear}}) {
    machine.video().SetMode(mode);
    EXPECT_EQ(machine.video().GetMode().mode, kBiosModeText);
    EXPECT_EQ(machine.vga().display_mode(), DisplayMode::kText80x25);
    EXPECT_EQ(machine.memory().Peek16(kTextMemoryStart), 0x1E41);
    EXPECT_EQ(machine.video().GetCursor(0).row, 4);
    EXPECT_EQ(machine.video().GetFontInfo().rows_minus_one, 24);
  }
}

}  // namespace
}  // namespace kn::firmware
