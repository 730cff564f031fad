// PC Paintbrush sources, built here byte by byte: the 16-colour kind
// (4 planes of 1 bit) and the 256-colour kind (1 plane of 8 bits, palette
// at the end), both run-length encoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/page_palette.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/page_colours.h"
#include "kartolin/commands/pcx_reader.h"

namespace kn::kartolin {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Header(int bits, int planes, int width, int height, int bytes_per_line, uint8_t version = 5) {
  Bytes h(128, 0);
  h[0] = 0x0A;
  h[1] = version;
  h[2] = 1;  // RLE
  h[3] = static_cast<uint8_t>(bits);
  const int xmax = width - 1;
  const int ymax = height - 1;
  h[8] = static_cast<uint8_t>(xmax & 0xFF);
  h[9] = static_cast<uint8_t>(xmax >> 8);
  h[10] = static_cast<uint8_t>(ymax & 0xFF);
  h[11] = static_cast<uint8_t>(ymax >> 8);
  for (int i = 0; i < 16; ++i) {
    h[16 + 3 * i] = formats::kPagePalette[i].r;
    h[17 + 3 * i] = formats::kPagePalette[i].g;
    h[18 + 3 * i] = formats::kPagePalette[i].b;
  }
  h[65] = static_cast<uint8_t>(planes);
  h[66] = static_cast<uint8_t>(bytes_per_line);
  return h;
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 10x2: row 0 runs through colours 0..9, row 1 through 15 down to 6. Four
// bytes per plane line, two of them padding (AAh).
Bytes SixteenColourData() {
  return {
      // row 0: planes 0..3 = 55 40 | 33 00 | 0F 00 | 00 C0, each + AA AA
      0x55,
      0x40,
      0xC2,
      0xAA,
      0x33,
      0x00,
      0xC2,
      0xAA,
      0x0F,
      0x00,
      0xC2,
      0xAA,
      0x00,
      0xC1,
      0xC0,
      0xC2,
      0xAA,
      // row 1: AA 80 | CC C0 | F0 C0 | FF 00
      0xAA,
      0x80,
      0xC2,
      0xAA,
      0xC1,
      0xCC,
      0xC1,
      0xC0,
      0xC2,
      0xAA,
      0xC1,
      0xF0,
      0xC1,
      0xC0,
      0xC2,
      0xAA,
      0xC1,
      0xFF,
      0x00,
      0xC2,
      0xAA,
  };
}

Bytes SixteenColourPcx(uint8_t version = 5) {
  return Join(Header(1, 4, 10, 2, 4, version), SixteenColourData());
}

// 5x3 with 6 bytes a line: row 0 is 0..4, row 1 five of colour 200, row 2
// 7 FF 7 FF 7. The run of 07h crosses from row 1's padding into row 2.
Bytes TwoFiftySixColourPcx() {
  Bytes data = {0x00, 0x01, 0x02, 0x03, 0x04, 0x00,  //
                0xC5, 0xC8, 0xC2, 0x07,              //
                0xC1, 0xFF, 0x07, 0xC1, 0xFF, 0x07, 0x00};
  Bytes palette(769, 0);
  palette[0] = 0x0C;
  const auto set = [&](int index, int page_colour) {
    palette[1 + 3 * index] = formats::kPagePalette[page_colour].r;
    palette[2 + 3 * index] = formats::kPagePalette[page_colour].g;
    palette[3 + 3 * index] = formats::kPagePalette[page_colour].b;
  };
  for (int i = 0; i < 5; ++i) set(i, i);
  set(200, 14);
  set(7, 9);
  set(255, 15);
  return Join(Join(Header(8, 1, 5, 3, 6), data), palette);
}

void ExpectColours(const RgbImage& image, int y, const std::vector<int>& colours) {
  for (size_t x = 0; x < colours.size(); ++x) {
    EXPECT_EQ(image.At(static_cast<int>(x), y), formats::kPagePalette[colours[x]]) << x << "," << y;
  }
}

TEST(PcxReaderTest, ReadsSixteenColourPlanesThroughTheHeaderPalette) {
  const RgbImage image = ReadPcx(SixteenColourPcx());
  ASSERT_EQ(image.width, 10);
  ASSERT_EQ(image.height, 2);
  ExpectColours(image, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  ExpectColours(image, 1, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6});
}

TEST(PcxReaderTest, SixteenColourPaletteComesFromTheHeader) {
  Bytes pcx = SixteenColourPcx();
  pcx[16 + 3 * 9] = 1;  // entry 9 becomes (1, 85, 255)
  const RgbImage image = ReadPcx(pcx);
  EXPECT_EQ(image.At(9, 0), (formats::Rgb8{1, 85, 255}));
  EXPECT_EQ(image.At(6, 1), (formats::Rgb8{1, 85, 255}));
}

TEST(PcxReaderTest, VersionThreeMeansTheStandardColours) {
  Bytes pcx = SixteenColourPcx(3);
  for (int i = 16; i < 64; ++i) pcx[i] = 0x11;  // no palette in this version
  ExpectColours(ReadPcx(pcx), 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST(PcxReaderTest, ReadsTwoFiftySixColoursWithRunsAcrossLines) {
  const RgbImage image = ReadPcx(TwoFiftySixColourPcx());
  ASSERT_EQ(image.width, 5);
  ASSERT_EQ(image.height, 3);
  ExpectColours(image, 0, {0, 1, 2, 3, 4});
  ExpectColours(image, 1, {14, 14, 14, 14, 14});
  ExpectColours(image, 2, {9, 15, 9, 15, 9});
}

Bytes Set(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(PcxReaderTest, RefusesDamagedAndUnsupportedFiles) {
  const Bytes sixteen = SixteenColourPcx();
  const Bytes vga = TwoFiftySixColourPcx();
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } table[] = {
      {"short header", Cut(sixteen, 100), "shorter than the 128-byte header"},
      {"manufacturer", Set(sixteen, 0, 0x0B), "not a PCX file"},
      {"encoding 2", Set(sixteen, 2, 2), "unknown encoding 2"},
      {"2 bits, 1 plane", Set(Set(sixteen, 3, 2), 65, 1), "unsupported PCX kind: 2 bits, 1 planes"},
      {"24-bit", Set(vga, 65, 3), "unsupported PCX kind: 8 bits, 3 planes"},
      {"empty window", Set(sixteen, 4, 20), "is empty"},
      {"bytes per line", Set(sixteen, 66, 1), "1 bytes per line cannot hold 10 pixels"},
      {"huge window", Set(Set(sixteen, 9, 0x30), 11, 0x30), "too large"},
      {"data cut short", Cut(sixteen, sixteen.size() - 3), "end after"},
      {"run without its byte", Join(Cut(sixteen, sixteen.size() - 1), {}), "inside a run"},
      {"palette marker", Set(vga, vga.size() - 769, 0x0D),
       "palette (0Ch and 768 bytes) is missing"},
      {"palette cut", Cut(vga, vga.size() - 1), "is missing"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    try {
      ReadPcx(row.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos) << e.what();
    }
  }
}

TEST(PcxReaderTest, RefusesEveryTruncation) {
  for (const Bytes& pcx : {SixteenColourPcx(), TwoFiftySixColourPcx()}) {
    for (size_t size = 0; size < pcx.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_THROW(ReadPcx(std::span(pcx).first(size)), FormatError);
    }
  }
}

}  // namespace
}  // namespace kn::kartolin
