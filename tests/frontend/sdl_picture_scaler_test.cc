// The crisp scaler of the window: nearest neighbour at whole scales, edges
// blended over at most one pixel elsewhere, and a screen whose rows changed
// scaled again only where they reach, to the same pixels as a full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "frontend/sdl/picture_scaler.h"

namespace kn::frontend::sdl {
namespace {

using hardware::ScanLines;

ScanLines AllRows(int height) {
  ScanLines lines;
  for (int y = 0; y < height; ++y) lines.set(static_cast<size_t>(y));
  return lines;
}

struct Image {
  ScreenSize size;
  std::vector<uint32_t> pixels;
  explicit Image(ScreenSize s) : size(s), pixels(static_cast<size_t>(s.pixels())) {}
  uint32_t& at(int x, int y) {
    const int index = y * size.width + x;
    return pixels[static_cast<size_t>(index)];
  }
};

Image ScaleAll(const PictureScaler& scaler, const Image& frame) {
  Image out(scaler.picture());
  scaler.Scale(frame.pixels.data(), frame.size.width, AllRows(frame.size.height), out.pixels.data(),
               out.size.width);
  return out;
}

Image RandomFrame(ScreenSize size, std::mt19937& random) {
  Image frame(size);
  // Few colours, as on the screens: long runs and hard edges.
  const uint32_t kColours[] = {0xFF000000, 0xFFAA0000, 0xFF00AAAA, 0xFFFFFFFF, 0xFF5555FF};
  for (uint32_t& p : frame.pixels) p = kColours[random() % 5];
  return frame;
}

struct SizeCase {
  const char* what;
  ScreenSize frame;
  ScreenSize picture;
  bool exact;
};

const SizeCase kSizes[] = {
    {"the page at scale 2", {640, 480}, {1280, 960}, true},
    {"the page at scale 4", {640, 480}, {2560, 1920}, true},
    {"the page fitted to 1000x700", {640, 480}, {933, 700}, false},
    {"the page fitted to a 4K screen", {640, 480}, {2880, 2160}, false},
    {"the page smaller than itself", {640, 480}, {500, 375}, false},
    {"the text screen as a 4:3 picture", {720, 400}, {1280, 960}, false},
};

TEST(PictureScalerTest, WholeScalesRepeatEachPixel) {
  std::mt19937 random(7);
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.what);
    PictureScaler scaler(c.frame, c.picture);
    EXPECT_EQ(scaler.exact(), c.exact);
    if (!c.exact) continue;
    Image frame = RandomFrame(c.frame, random);
    Image out = ScaleAll(scaler, frame);
    int k = c.picture.width / c.frame.width;
    int wrong = 0;
    for (int y = 0; y < out.size.height; ++y) {
      for (int x = 0; x < out.size.width; ++x) wrong += out.at(x, y) != frame.at(x / k, y / k);
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Across one vertical edge between two colours, each output row has the
// two colours and at most one pixel between them; a plain screen stays plain.
TEST(PictureScalerTest, EdgesBlendOverOnePixelAtMost) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.what);
    PictureScaler scaler(c.frame, c.picture);
    for (int edge : {1, c.frame.width / 3, c.frame.width - 1}) {
      Image frame(c.frame);
      for (int y = 0; y < c.frame.height; ++y) {
        for (int x = 0; x < c.frame.width; ++x) frame.at(x, y) = x < edge ? 0xFF0000FF : 0xFFFFFF00;
      }
      Image out = ScaleAll(scaler, frame);
      for (int y = 0; y < out.size.height; y += 37) {
        int mixed = 0, changes = 0;
        for (int x = 0; x < out.size.width; ++x) {
          uint32_t p = out.at(x, y);
          mixed += p != 0xFF0000FF && p != 0xFFFFFF00;
          changes += x > 0 && p != out.at(x - 1, y);
        }
        ASSERT_LE(mixed, 1) << "edge " << edge << " row " << y;
        ASSERT_LE(changes, 2) << "edge " << edge << " row " << y;
      }
    }
    Image plain(c.frame);
    std::fill(plain.pixels.begin(), plain.pixels.end(), 0xFF123456);
    Image out = ScaleAll(scaler, plain);
    EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), 0xFF123456u), out.size.pixels());
  }
}

TEST(PictureScalerTest, ChangedRowsGiveWhatAFullScaleGives) {
  std::mt19937 random(11);
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.what);
    PictureScaler scaler(c.frame, c.picture);
    Image frame = RandomFrame(c.frame, random);
    Image kept = ScaleAll(scaler, frame);
    for (int round = 0; round < 5; ++round) {
      // A band of rows changes, as the grape's block does, and a lone row.
      ScanLines changed;
      int top = static_cast<int>(random() % static_cast<unsigned>(c.frame.height - 12));
      for (int y = top; y < top + 12; ++y) changed.set(static_cast<size_t>(y));
      changed.set(random() % static_cast<unsigned>(c.frame.height));
      Image next = RandomFrame(c.frame, random);
      for (int y = 0; y < c.frame.height; ++y) {
        if (!changed.test(static_cast<size_t>(y))) continue;
        for (int x = 0; x < c.frame.width; ++x) frame.at(x, y) = next.at(x, y);
      }
      std::vector<RowSpan> spans = scaler.Scale(frame.pixels.data(), c.frame.width, changed,
                                                kept.pixels.data(), kept.size.width);
      Image full = ScaleAll(scaler, frame);
      ASSERT_EQ(kept.pixels, full.pixels) << "round " << round;
      // Only rows near the changed ones were written.
      int written = 0;
      for (const RowSpan& span : spans) written += span.last - span.first + 1;
      int per_row = (c.picture.height + c.frame.height - 1) / c.frame.height + 1;
      EXPECT_LE(written, static_cast<int>(changed.count()) * per_row);
      EXPECT_GT(written, 0);
    }
  }
}

// A window's first frame: onto a picture that is black already, only the
// rows of the screen that are not black are scaled, and the picture comes
// out as a full scale of the screen, blended edges against black included.
TEST(PictureScalerTest, PaintedRowsOntoBlackGiveWhatAFullScaleGives) {
  constexpr uint32_t kBlack = 0xFF000000;
  std::mt19937 random(13);
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.what);
    PictureScaler scaler(c.frame, c.picture);
    // Black but for a few bands, as a title screen is, one at the top.
    Image frame(c.frame);
    std::fill(frame.pixels.begin(), frame.pixels.end(), kBlack);
    Image colours = RandomFrame(c.frame, random);
    ScanLines lit;
    for (int top : {0, c.frame.height / 3, c.frame.height / 2 + 5}) {
      for (int y = top; y < top + 16; ++y) {
        for (int x = 0; x < c.frame.width; ++x) frame.at(x, y) = colours.at(x, y) | 0x00000100;
        lit.set(static_cast<size_t>(y));
      }
    }
    ScanLines painted = PaintedRows(frame.pixels.data(), c.frame, kBlack, AllRows(c.frame.height));
    EXPECT_EQ(painted, lit);
    Image out(c.picture);
    std::fill(out.pixels.begin(), out.pixels.end(), kBlack);
    scaler.Scale(frame.pixels.data(), c.frame.width, painted, out.pixels.data(), out.size.width);
    EXPECT_EQ(out.pixels, ScaleAll(scaler, frame).pixels);
  }
  // Only the rows asked about are looked at.
  Image frame({4, 3});
  std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFFFFFFFF);
  ScanLines asked;
  asked.set(1);
  ScanLines expected;
  expected.set(1);
  EXPECT_EQ(PaintedRows(frame.pixels.data(), frame.size, kBlack, asked), expected);
}

}  // namespace
}  // namespace kn::frontend::sdl
