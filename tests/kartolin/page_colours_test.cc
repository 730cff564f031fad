// Source colours onto the sixteen page colours.
#include "kartolin/clip/page_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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
    ToPageColours(image, {1, 1, 3, 2}, {ColourMatch::kExact});
    FAIL() << "accepted";
  } catch (const ClipError& e) {
    EXPECT_NE(std::string(e.what()).find("pixel 3,2 has colour #0102FA"), std::string::npos)
        << e.what();
  }
}

TEST(PagePaletteTest, NearestMatchMapsTheStrangeColourAndKeepsTheRest) {
  const PageColours colours =
      ToPageColours(FourByThreeWithStrangerAt(3, 2), {1, 1, 3, 2}, {ColourMatch::kNearest});
  const IndexedImage& out = colours.image;
  ASSERT_EQ(out.width, 3);
  ASSERT_EQ(out.height, 2);
  EXPECT_EQ(out.At(0, 0), 2);  // source (1,1)
  EXPECT_EQ(out.At(1, 1), 4);  // source (2,2)
  EXPECT_EQ(out.At(2, 1), 1);  // the stranger: (1,2,250) is nearest blue (0,0,170)
  EXPECT_EQ(colours.changed_pixels, 1);
  EXPECT_EQ(colours.largest_distance_squared, 1 * 1 + 2 * 2 + 80 * 80);
}

// A row of four: opaque white, transparent red, half-transparent white,
// a quarter-opaque green.
RgbImage RowWithAlpha() {
  RgbImage image(4, 1);
  image.Set(0, 0, formats::kPagePalette[15]);
  image.Set(1, 0, {255, 0, 0});
  image.Set(2, 0, formats::kPagePalette[15]);
  image.Set(3, 0, formats::kPagePalette[10]);
  image.alpha = {255, 0, 128, 64};
  return image;
}

TEST(PagePaletteTest, TransparentPixelsBecomeTheBackgroundAndPartlyTransparentOnesLieOverIt) {
  const struct {
    ColourOptions options;
    std::vector<uint8_t> pixels;
  } table[] = {
      // Half white over black is (128,128,128), nearest light grey (7); a
      // quarter green over black, (21,64,21), black.
      {{ColourMatch::kNearest, 0}, {15, 0, 7, 0}},
      // Over blue (0,0,170): (128,128,213), light grey still; (21,64,149),
      // blue.
      {{ColourMatch::kNearest, 1}, {15, 1, 7, 1}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(int{row.options.background});
    const PageColours colours = ToPageColours(RowWithAlpha(), {0, 0, 4, 1}, row.options);
    EXPECT_EQ(colours.image.pixels, row.pixels);
    EXPECT_EQ(colours.transparent_pixels, 3);
  }
  // Exact: transparent pixels need no colour of the page, partly
  // transparent ones must come out as one.
  RgbImage exact = RowWithAlpha();
  exact.alpha = {255, 0, 255, 255};
  exact.Set(3, 0, formats::kPagePalette[10]);
  EXPECT_EQ(ToPageColours(exact, {0, 0, 4, 1}, {ColourMatch::kExact, 4}).image.pixels,
            (std::vector<uint8_t>{15, 4, 15, 10}));
  try {
    ToPageColours(RowWithAlpha(), {0, 0, 4, 1}, {ColourMatch::kExact, 0});
    FAIL() << "accepted";
  } catch (const ClipError& e) {
    EXPECT_NE(std::string(e.what()).find("pixel 2,0 is partly transparent (alpha 128); laid over "
                                         "the background it has colour #808080"),
              std::string::npos)
        << e.what();
  }
}

TEST(PagePaletteTest, DitherKeepsPageColoursAndAnAreaOfAnotherColourOnAverage) {
  // Page colours alone: nothing to spread, the same as an exact match.
  RgbImage page(4, 3);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) page.Set(i, j, formats::kPagePalette[(i * 5 + j) % 16]);
  }
  const PageColours same = ToPageColours(page, {0, 0, 4, 3}, {ColourMatch::kDither});
  EXPECT_EQ(same.image, ToPageColours(page, {0, 0, 4, 3}, {ColourMatch::kExact}).image);
  EXPECT_EQ(same.changed_pixels, 0);

  // Mid grey, (128,128,128), between dark and light grey: --nearest makes
  // all of it light grey, --dither a mixture whose average is the grey.
  RgbImage grey(32, 32);
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 32; ++i) grey.Set(i, j, {128, 128, 128});
  }
  const PageColours nearest = ToPageColours(grey, {0, 0, 32, 32}, {ColourMatch::kNearest});
  const PageColours dithered = ToPageColours(grey, {0, 0, 32, 32}, {ColourMatch::kDither});
  int64_t sum = 0;
  std::set<uint8_t> used;
  for (uint8_t index : dithered.image.pixels) {
    sum += formats::kPagePalette[index].r;
    used.insert(index);
  }
  EXPECT_EQ(std::set<uint8_t>(nearest.image.pixels.begin(), nearest.image.pixels.end()),
            std::set<uint8_t>{7});
  EXPECT_EQ(used, (std::set<uint8_t>{7, 8}));
  EXPECT_NEAR(static_cast<double>(sum) / (32 * 32), 128.0, 1.0);
  EXPECT_EQ(dithered.changed_pixels, 32 * 32);

  // No error spreads from or into a transparent pixel: beside it the
  // grey starts afresh.
  RgbImage holes = grey;
  holes.alpha.assign(32 * 32, kOpaque);
  for (int j = 0; j < 32; ++j) holes.alpha[static_cast<size_t>(j) * 32 + 16] = 0;
  const PageColours with_holes = ToPageColours(holes, {0, 0, 32, 32}, {ColourMatch::kDither, 2});
  for (int j = 0; j < 32; ++j) EXPECT_EQ(with_holes.image.At(16, j), 2);
  EXPECT_EQ(with_holes.image.At(0, 0), dithered.image.At(0, 0));
}

}  // namespace
}  // namespace kn::kartolin
