#include "planar/graphics_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "firmware/bios_data_area.h"
#include "firmware/bios_video.h"
#include "firmware/font.h"
#include "planar/kit_test_support.h"

namespace kn::planar {
namespace {

using kit_test::Gc;
using kit_test::Seq;
using test::Grid;

// Where the tests keep their own font, past their strings.
constexpr hardware::FarPtr kFixtureFont{0x3000, 0x1000};

class GraphicsTextTest : public kit_test::PlanarMachineTest {
 protected:
  void Text(uint16_t row, uint16_t col, std::string_view text, uint16_t colour) {
    GraphicsText(machine_, kDisplay, row, col, kit_test::PutText(machine_, text), colour);
  }

  // Paints into `grid` the cell at (row, col) as the 8x16 font draws `code`.
  static void ExpectCell(Grid& grid, int row, int col, uint8_t code, uint16_t colour) {
    for (int line = 0; line < firmware::kGlyphHeight; ++line) {
      const uint8_t bits = firmware::kFont8x16[code * firmware::kGlyphHeight + line];
      for (int i = 0; i < 8; ++i) {
        const bool set = (bits & (0x80 >> i)) != 0;
        grid.at((col - 1) * 8 + i, (row - 1) * 16 + line) =
            static_cast<uint8_t>(set ? colour & 0x0F : (colour >> 8) & 0x0F);
      }
    }
  }
};

std::string Letters(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// Cells as (row, column, how many along the row).
struct CellRun {
  int row, col, count;
};

struct WrapCase {
  const char* name;
  uint16_t row, col, length;
  std::vector<CellRun> runs;
};

TEST_F(GraphicsTextTest, FillsItsCellsAndWrapsAfterColumn80) {
  const WrapCase cases[] = {
      {"five from row 3 column 25", 3, 25, 5, {{3, 25, 5}}},
      {"ten ending in column 80", 5, 71, 10, {{5, 71, 10}}},
      {"ten from column 75", 4, 75, 10, {{4, 75, 6}, {5, 1, 4}}},
      {"two from column 80", 7, 80, 2, {{7, 80, 1}, {8, 1, 1}}},
      {"208 from row 1", 1, 1, 208, {{1, 1, 80}, {2, 1, 80}, {3, 1, 48}}},
      {"one in the last cell of the page", 30, 80, 1, {{30, 80, 1}}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine_.video().SetMode(firmware::kBiosModePlanar);
    const std::string text = Letters(c.length);
    Grid expected = test::PageOf(vga());
    size_t next = 0;
    for (const CellRun& run : c.runs) {
      for (int i = 0; i < run.count; ++i) {
        ExpectCell(expected, run.row, run.col + i, static_cast<uint8_t>(text[next++]), 0x020F);
      }
    }
    ASSERT_EQ(next, text.size());
    Text(c.row, c.col, text, 0x020F);
    EXPECT_TRUE(test::SamePage(expected, test::PageOf(vga())));
    for (int offset = kit_test::kPageBytes; offset < hardware::kPlaneSize; ++offset) {
      ASSERT_EQ(vga().PeekPacked(static_cast<uint16_t>(offset)), 0u) << "off-screen " << offset;
    }
    EXPECT_TRUE(kit_test::InDefaultRegisterState(vga()));
  }
}

TEST_F(GraphicsTextTest, CellsAreOpaqueAndNothingAroundThemChanges) {
  struct ColourCase {
    uint16_t colour;
    const char* text;
  };
  const ColourCase cases[] = {{0x000F, "Hello"}, {0x020E, "Ab 1_"}, {0x0F00, "\xDB\xB0x|g"}};
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.colour);
    kit_test::FillPattern(vga(), c.colour);
    const test::Planes before = test::PlanesOf(vga());
    Grid expected = test::PageOf(vga());
    for (int i = 0; i < 5; ++i) ExpectCell(expected, 3, 25 + i, uint8_t(c.text[i]), c.colour);
    Text(3, 25, c.text, c.colour);
    const Grid after = test::PageOf(vga());
    EXPECT_TRUE(test::SamePage(expected, after));
    // The five cells are exactly the pixels from (192, 32) to (231, 47).
    for (int y = 32; y <= 47; ++y) {
      for (int x = 192; x <= 231; ++x) {
        const uint8_t colour = after.at(x, y);
        EXPECT_TRUE(colour == (c.colour & 0x0F) || colour == c.colour >> 8) << x << "," << y;
      }
    }
    EXPECT_TRUE(
        kit_test::ChangedOffsets(before, test::PlanesOf(vga()), kit_test::kPageBytes).empty());
    EXPECT_TRUE(kit_test::InDefaultRegisterState(vga()));
  }
}

TEST_F(GraphicsTextTest, ControlCodesAreGlyphsLikeAnyOther) {
  const std::string codes = {'\x0D', '\x0A', '\x00', '\x08', '\x07', '\xFF'};
  Grid expected = test::PageOf(vga());
  for (size_t i = 0; i < codes.size(); ++i) {
    ExpectCell(expected, 10, 10 + static_cast<int>(i), static_cast<uint8_t>(codes[i]), 0x010E);
  }
  Text(10, 10, codes, 0x010E);
  EXPECT_TRUE(test::SamePage(expected, test::PageOf(vga())));
}

TEST_F(GraphicsTextTest, EmptyStringDrawsNothingAndRestoresTheRegisters) {
  kit_test::FillPattern(vga(), 9);
  const test::Planes before = test::PlanesOf(vga());
  hardware::VgaTrace trace;
  vga().SetTrace(&trace);
  Text(3, 25, "", 0x000F);
  const hardware::VgaTrace expected = {
      Gc(hardware::kGcBitMask, 0xFF),
      Gc(hardware::kGcMode, 0x00),
      Gc(hardware::kGcDataRotate, 0x00),
      Gc(hardware::kGcColourDontCare, 0x0F),
  };
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(test::PlanesOf(vga()), before);
  EXPECT_TRUE(kit_test::InDefaultRegisterState(vga()));
}

TEST_F(GraphicsTextTest, PaintsEachScanLineOfACellWithTwoWrites) {
  hardware::VgaTrace trace;
  vga().SetTrace(&trace);
  Text(2, 3, "A", 0x040E);
  hardware::VgaTrace expected = {Gc(hardware::kGcMode, 0x02), Seq(hardware::kSeqMapMask, 0x0F)};
  for (int line = 0; line < 16; ++line) {
    const auto offset = static_cast<uint16_t>((16 + line) * 80 + 2);
    const uint8_t glyph = firmware::kFont8x16['A' * 16 + line];
    expected.push_back(Gc(hardware::kGcBitMask, 0xFF));
    expected.push_back(kit_test::Read(offset));
    expected.push_back({hardware::TraceKind::kWrite, offset, 0x04});
    expected.push_back(Gc(hardware::kGcBitMask, glyph));
    expected.push_back(kit_test::Read(offset));
    expected.push_back({hardware::TraceKind::kWrite, offset, 0x0E});
  }
  for (const hardware::TraceOp& op :
       {Gc(hardware::kGcBitMask, 0xFF), Gc(hardware::kGcMode, 0x00),
        Gc(hardware::kGcDataRotate, 0x00), Gc(hardware::kGcColourDontCare, 0x0F)}) {
    expected.push_back(op);
  }
  // Reads return the read map's plane of the blank page.
  EXPECT_EQ(trace, expected);

  vga().SetTrace(nullptr);
  vga().ResetCounters();
  Text(20, 40, "five!", 0x0007);
  EXPECT_EQ(vga().counters().writes, 5u * 32);
  EXPECT_EQ(vga().counters().reads, 5u * 32);
  EXPECT_EQ(vga().counters().port_writes, 5u * (2 + 32) + 4);
}

TEST_F(GraphicsTextTest, FollowsTheFontAndCharacterHeightTheBiosHolds) {
  // An 8-line font of the tests' own: glyph k, line i is k XOR 37 * i.
  constexpr int kHeight = 8;
  for (int code = 0; code < 256; ++code) {
    for (int line = 0; line < kHeight; ++line) {
      machine_.memory().Write8(kFixtureFont.Linear() + code * kHeight + line,
                               static_cast<uint8_t>(code ^ (37 * line)));
    }
  }
  machine_.SetVector(firmware::kGraphicsFontVector, kFixtureFont);
  machine_.bda().Set(firmware::bda::kCharHeight, kHeight);

  Text(3, 80, "pq", 0x0509);  // column 80 of row 3, then column 1 of row 4
  const auto pixel = [&](int x, int y) { return vga().PixelColour(x, y); };
  for (const auto& [code, left, top] :
       {std::tuple{'p', 79 * 8, 2 * kHeight}, std::tuple{'q', 0, 3 * kHeight}}) {
    for (int line = 0; line < kHeight; ++line) {
      const auto bits = static_cast<uint8_t>(code ^ (37 * line));
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pixel(left + i, top + line), (bits & (0x80 >> i)) ? 9 : 5)
            << code << " line " << line << " pixel " << i;
      }
    }
  }
  EXPECT_EQ(pixel(0, 4 * kHeight), 0);  // the cells are 8 lines high
  EXPECT_TRUE(kit_test::InDefaultRegisterState(vga()));
}

}  // namespace
}  // namespace kn::planar
