// Shots as 4-bit palette PNGs: the encoder on small pictures (odd widths,
// every colour number, zlib levels), and the shot recorder on the machine's
// screens, whose files decode to exactly the pixels the renderer shows.
#include "frontend/record/shots.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "console/palette.h"
#include "firmware/bios_video.h"
#include "frontend/render/render.h"
#include "frontend_test_support.h"
#include "pc/machine.h"
#include "png/palette_png.h"

namespace kn::frontend {
namespace {

using formats::Rgb8;

// Depth and colour type are kept next to the pixels because libpng hands the pixels over as RGB,
// which no longer tells how the file stored them.
struct Decoded {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<Rgb8> pixels;
};

// The header's fields, and the pixels as RGB.
Decoded Decode(const std::vector<uint8_t>& png) {
  Decoded decoded;
  // The IHDR chunk follows the 8-byte signature, its length and its type.
  EXPECT_GE(png.size(), 26u);
  // EXPECT_GE does not stop the function, so this return keeps the reads of bytes 24 and 25 inside
  // the vector.
  if (png.size() < 26) return decoded;
  // The header's data starts at byte 16 (8 + 4 + 4); width and height take four bytes each, which
  // puts the bit depth at 24.
  decoded.bit_depth = png[24];
  decoded.colour_type = png[25];
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << image.message;
    return decoded;
  }
  image.format = PNG_FORMAT_RGB;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  decoded.pixels.resize(image.width * image.height);
  // A row stride of 0 means rows packed without padding, so pixel (x, y) lands at y * width + x.
  if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
  }
  return decoded;
}

ShownColours SixteenColours() {
  ShownColours colours{};
  for (int i = 0; i < 16; ++i) {
    // Red climbs by 16 a step and green falls by 1, so no two of the sixteen colours are equal and
    // a wrong number shows up as a wrong pixel.
    colours[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), 7};
  }
  return colours;
}

TEST(PalettePngTest, DecodesToTheColoursOfItsNumbers) {
  struct Case {
    int width, height, level;
  };
  // Odd widths end a row in half a byte; one pixel is the smallest picture.
  const Case cases[] = {{1, 1, 4}, {3, 2, 4}, {16, 3, 4}, {17, 5, 0}, {17, 5, 1}, {17, 5, 9}};
  const ShownColours colours = SixteenColours();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " level " << c.level);
    std::vector<uint8_t> numbers(static_cast<size_t>(c.width * c.height));
    // 7 and 16 share no factor, so sixteen pixels in a row take sixteen different numbers: 3, 10,
    // 1, 8 and so on.
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<uint8_t>((i * 7 + 3) % 16);
    Decoded decoded = Decode(png::EncodePalettePng({c.width, c.height, numbers, colours}, c.level));
    EXPECT_EQ(decoded.bit_depth, 4);
    EXPECT_EQ(decoded.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    for (size_t i = 0; i < numbers.size(); ++i) {
      ASSERT_EQ(decoded.pixels[i], colours[numbers[i]]) << "pixel " << i;
    }
  }
}

TEST(PalettePngTest, RefusesWhatIsNoPicture) {
  const ShownColours colours = SixteenColours();
  std::vector<uint8_t> numbers(6, 1);
  EXPECT_THROW(png::EncodePalettePng({3, 3, numbers, colours}, kShotPngLevel),
               std::invalid_argument);  // too few pixels
  EXPECT_THROW(png::EncodePalettePng({0, 1, numbers, colours}, kShotPngLevel),
               std::invalid_argument);
  // 3x2 fits the six numbers, so only the 16, which four bits cannot hold, is left to refuse.
  numbers[5] = 16;
  EXPECT_THROW(png::EncodePalettePng({3, 2, numbers, colours}, kShotPngLevel),
               std::invalid_argument);
}

class ShotRecorderTest : public ::testing::Test {
 protected:
  // The shot's file, decoded, against what the renderer shows.
  void ExpectShotIsTheScreen(const char* what) {
    SCOPED_TRACE(what);
    // A new recorder for each call, so the shot is again the first and its file is 01-look.png.
    ShotRecorder shots(dir_.path());
    shots.Take(machine_, "look");
    Decoded png = Decode(test::ReadBytes(dir_ / "01-look.png"));
    EXPECT_EQ(png.bit_depth, 4);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    ScreenSize size = ScreenSizeOf(machine_.vga());
    ASSERT_EQ(png.width, size.width);
    ASSERT_EQ(png.height, size.height);
    std::vector<Rgb8> rgb(static_cast<size_t>(size.pixels()));
    RenderRgb(machine_, rgb);
    for (size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(png.pixels[i], rgb[i]) << "pixel " << i;
  }

  testing::ScratchDir dir_;
  pc::Machine machine_;
};

TEST_F(ShotRecorderTest, TheFileShowsThePixelsOfTheScreen) {
  // Even bytes hold the character, odd ones the attribute, both cut to 8 bits: cell 300 gets
  // character 44 and attribute 52 (2100 - 2048).
  for (uint16_t cell = 0; cell < 80 * 25; ++cell) {
    machine_.vga().WriteText(static_cast<uint16_t>(2 * cell), static_cast<uint8_t>(cell));
    machine_.vga().WriteText(static_cast<uint16_t>(2 * cell + 1), static_cast<uint8_t>(cell * 7));
  }
  ExpectShotIsTheScreen("the text screen, every character and attribute");

  machine_.video().SetMode(firmware::kBiosModePlanar);
  // A different factor per plane mixes the colour bits: at offset 1 the planes hold 3, 4, 5 and 6,
  // so the rightmost pixel of that byte is colour 5 and the next one to its left is 9.
  for (int offset = 0; offset < 80 * 480; ++offset) {
    for (int plane = 0; plane < 4; ++plane) {
      machine_.vga().PokePlane(plane, static_cast<uint16_t>(offset),
                               static_cast<uint8_t>(offset * (plane + 3)));
    }
  }
  machine_.vga().SetPaletteRegister(2, 0x3F);  // two numbers, one colour
  machine_.vga().SetDac(0x3F, {1, 2, 3});
  ExpectShotIsTheScreen("the page, every colour, palette changed");
}

}  // namespace
}  // namespace kn::frontend
