// Source colours onto the sixteen page colours.
#include "kartolin/clip/page_colours.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/page_palette.h"
#include "kartolin/clip/error.h"

namespace kn::kartolin {
namespace {

TEST(PagePaletteTest, IsTheDacLevelsWidenedToEightBits) {
  EXPECT_EQ(formats::kPagePalette[0], (formats::Rgb8{0, 0, 0}));
  EXPECT_EQ(formats::kPagePalette[6], (formats::Rgb8{170, 85, 0}));
  EXPECT_EQ(formats::kPagePalette[9], (formats::Rgb8{85, 85, 255}));
  EXPECT_EQ(formats::kPagePalette[15], (formats::Rgb8{255, 255, 255}));
  for (int i = 0; i < formats::kPageColourCount; ++i)
    EXPECT_EQ(ExactPageColour(formats::kPagePalette[i]), i);
}

TEST(PagePaletteTest, NearestColourBySquaredDistanceTiesToTheLowerIndex) {
  const struct {
    formats::Rgb8 colour;
    int index;
  } table[] = {
      {{160, 10, 10}, 4},   {{250, 250, 90}, 14},
      {{90, 80, 80}, 8},    {{0, 0, 85}, 0},  // as near black as blue
      {{171, 171, 169}, 7}, {{255, 255, 255}, 15},
  };
  for (const auto& row : table) {
    EXPECT_EQ(NearestPageColour(row.colour), row.index)
        << int{row.colour.r} << "," << int{row.colour.g} << "," << int{row.colour.b};
  }
}

RgbImage FourByThreeWithStrangerAt(int x, int y) {
  RgbImage image(4, 3);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) image.Set(i, j, formats::kPagePalette[(i + j) % 16]);
  }
  image.Set(x, y, {1, 2, 250});
  return image;
}

TEST(PagePaletteTest, ExactMatchNamesTheSourcePositionOfAStrangeColour) {
  const RgbImage image = FourByThreeWithStrangerAt(3, 2);
  try {
    ToPageColours(image, {1, 1, 3, 2}, ColourMatch::kExact);
    FAIL() << "accepted";
  } catch (const ClipError& e) {
    EXPECT_NE(std::string(e.what()).find("pixel 3,2 has colour #0102FA"), std::string::npos)
        << e.what();
  }
}

TEST(PagePaletteTest, NearestMatchMapsTheStrangeColourAndKeepsTheRest) {
  const PageColours colours =
      ToPageColours(FourByThreeWithStrangerAt(3, 2), {1, 1, 3, 2}, ColourMatch::kNearest);
  const IndexedImage& out = colours.image;
  ASSERT_EQ(out.width, 3);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(out.At(0, 0), 2);  // source (1,1)
  EXPECT_EQ(out.At(1, 1), 4);  // source (2,2)
  EXPECT_EQ(out.At(2, 1), 1);  // the stranger: (1,2,250) is nearest blue (0,0,170)
  EXPECT_EQ(colours.changed_pixels, 1);
  EXPECT_EQ(colours.largest_distance_squared, 1 * 1 + 2 * 2 + 80 * 80);
}

}  // namespace
}  // namespace kn::kartolin
