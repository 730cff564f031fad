// A small page drawn with the kit and the blit together, checked plane by
// plane against pixels worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "firmware/font.h"
#include "pictures/put_image.h"
#include "planar/draw_line.h"
#include "planar/graphics_text.h"
#include "planar/kit_test_support.h"

namespace kn::pictures {
namespace {

constexpr PictureArray kArray{kDataSegment, 0x8000, 0x100};

// The picture: 11 pixels by 3 rows, three of colour 9 then eight of 6,
// except its last pixel, 15.
constexpr int kPictureWidth = 11, kPictureHeight = 3;
uint8_t PictureColour(int i, int r) {
  if (i == 10 && r == 2) return 15;
  return i < 3 ? 9 : 6;
}

void WritePicture(pc::Machine& machine) {
  hardware::Memory& memory = machine.memory();
  uint32_t at = kArray.address().Linear();
  memory.Write16(at, kPictureWidth);
  memory.Write16(at + 2, kPictureHeight);
  at += 4;
  for (int r = 0; r < kPictureHeight; ++r) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int b = 0; b < 2; ++b) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int i = 8 * b + bit;
          if (i < kPictureWidth && (PictureColour(i, r) >> plane) & 1) {
            byte |= static_cast<uint8_t>(0x80 >> bit);
          }
        }
        memory.Write8(at++, byte);
      }
    }
  }
}

// The page as pixel colours, from what each call should paint.
class ExpectedPage {
 public:
  void Set(int x, int y, uint8_t colour) { colours_[y * 640 + x] = colour; }
  void Cell(int row, int col, char code, uint8_t foreground, uint8_t background) {
    for (int line = 0; line < 16; ++line) {
      const uint8_t bits = firmware::kFont8x16[static_cast<uint8_t>(code) * 16 + line];
      for (int i = 0; i < 8; ++i) {
        Set((col - 1) * 8 + i, (row - 1) * 16 + line, bits & (0x80 >> i) ? foreground : background);
      }
    }
  }
  uint8_t PlaneByte(int plane, int offset) const {
    uint8_t byte = 0;
    if (offset >= kit_test::kPageBytes) return 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((colours_[offset * 8 + bit] >> plane) & 1) byte |= static_cast<uint8_t>(0x80 >> bit);
    }
    return byte;
  }

 private:
  std::vector<uint8_t> colours_ = std::vector<uint8_t>(640 * 480, 0);
};

TEST(KitPageTest, BoxTextAndPictureMakeExactlyTheExpectedPlanes) {
  pc::Machine machine;
  machine.video().SetMode(firmware::kBiosModePlanar);
  WritePicture(machine);

  planar::DrawBox(machine, 2, 1, 13, 6, 0x0004);
  planar::GraphicsText(machine, planar::kDisplay, 2, 3, kit_test::PutText(machine, "Hi"), 0x010E);
  planar::GraphicsText(machine, planar::kDisplay, 3, 1, kit_test::PutText(machine, "x"), 0x000A);
  PutImage(machine, console::GraphicsWindow{.graphics_mode = true}, 37, 2, kArray, kActionReplace);

  ExpectedPage page;
  for (int x = 2; x <= 13; ++x) {
    page.Set(x, 1, 4);
    page.Set(x, 6, 4);
  }
  for (int y = 1; y <= 6; ++y) {
    page.Set(2, y, 4);
    page.Set(13, y, 4);
  }
  page.Cell(2, 3, 'H', 14, 1);
  page.Cell(2, 4, 'i', 14, 1);
  page.Cell(3, 1, 'x', 10, 0);
  for (int r = 0; r < kPictureHeight; ++r) {
    for (int i = 0; i < kPictureWidth; ++i) page.Set(37 + i, 2 + r, PictureColour(i, r));
  }

  // A few bytes worked out on paper: the box is colour 4, plane 2 alone;
  // the picture starts at bit 2 of byte 4.
  struct Byte {
    int plane, offset;
    uint8_t value;
  };
  const Byte by_hand[] = {
      {2, 80, 0x3F},  {2, 81, 0xFC},  {2, 160, 0x20}, {2, 161, 0x04}, {2, 480, 0x3F},
      {2, 481, 0xFC}, {0, 80, 0x00},  {1, 81, 0x00},  {3, 480, 0x00}, {0, 164, 0x07},
      {3, 164, 0x07}, {1, 164, 0x00}, {2, 164, 0x00}, {0, 165, 0x00}, {1, 165, 0xFF},
      {2, 165, 0xFF}, {3, 165, 0x00}, {0, 325, 0x01}, {1, 325, 0xFF}, {3, 325, 0x01},
      {0, 166, 0x00}, {0, 163, 0x00},
  };
  for (const Byte& b : by_hand) {
    EXPECT_EQ(page.PlaneByte(b.plane, b.offset), b.value) << b.plane << "@" << b.offset;
    EXPECT_EQ(machine.vga().PeekPlane(b.plane, static_cast<uint16_t>(b.offset)), b.value)
        << b.plane << "@" << b.offset;
  }

  int differences = 0;
  for (int offset = 0; offset < hardware::kPlaneSize; ++offset) {
    for (int plane = 0; plane < 4; ++plane) {
      const uint8_t actual = machine.vga().PeekPlane(plane, static_cast<uint16_t>(offset));
      if (actual != page.PlaneByte(plane, offset) && ++differences <= 10) {
        ADD_FAILURE() << "plane " << plane << " offset " << offset << ": " << int{actual};
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace kn::pictures
