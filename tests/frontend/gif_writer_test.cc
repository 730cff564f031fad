// The GIF writer read back by giflib: images whose code runs through the
// whole table many times (noise), a single colour, runs of a colour across
// rows, one pixel; a rectangle of a canvas; frame delays and colour tables.
#include "frontend/record/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kn::frontend {
namespace {

struct Image {
  std::string name;
  int width, height;
  std::vector<uint8_t> pixels;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(length), in->first->size() - in->second);
  std::memcpy(out, in->first->data() + in->second, n);
  in->second += n;
  return static_cast<int>(n);
}

Palette Greys(int step) {
  Palette palette{};
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i * step);
    palette[i] = {v, v, v};
  }
  return palette;
}

std::vector<Image> Images() {
  std::vector<Image> images;
  std::mt19937 random(7);
  auto make = [&](std::string name, int w, int h, auto pixel) {
    Image image{std::move(name), w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h)};
    for (int i = 0; i < w * h; ++i) image.pixels[i] = static_cast<uint8_t>(pixel(i));
    images.push_back(std::move(image));
  };
  make("noise of 256 colours", 720, 480, [&](int) { return random() & 0xFF; });
  make("noise of 16 colours", 640, 480, [&](int) { return random() & 0x0F; });
  make("one colour", 720, 480, [](int) { return 4; });
  make("runs across rows", 97, 301, [](int i) { return (i / 1000) % 3 ? 1 : 200; });
  make("runs of every length", 640, 200, [](int i) {
    int n = 0;
    for (int length = 1; i >= length; ++length, ++n) i -= length;
    return n % 5;
  });
  make("one pixel", 1, 1, [](int) { return 255; });
  return images;
}

TEST(GifWriterTest, GiflibReadsBackWhatWasWritten) {
  for (const Image& image : Images()) {
    SCOPED_TRACE(image.name);
    std::vector<uint8_t> file;
    GifWriter writer([&](std::span<const uint8_t> bytes) {
      file.insert(file.end(), bytes.begin(), bytes.end());
    });
    // The image as a rectangle of a larger canvas, then a one-pixel frame in
    // colours of its own.
    const int left = 3, top = 2, stride = image.width + 5;
    std::vector<uint8_t> canvas(static_cast<size_t>(stride) * (image.height + top), 9);
    for (int y = 0; y < image.height; ++y) {
      std::memcpy(&canvas[(y + top) * stride + left], &image.pixels[y * image.width], image.width);
    }
    writer.Start(stride, image.height + top, Greys(1));
    writer.Frame(canvas, stride, {left, top, image.width, image.height}, 7, Greys(1));
    writer.Frame(canvas, stride, {0, 0, 1, 1}, 65'535, Greys(0));
    writer.Finish();

    std::pair<const std::vector<uint8_t>*, size_t> in{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadBytes, &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(in.second, file.size()) << "bytes after the trailer";
    EXPECT_EQ(gif->SWidth, stride);
    ASSERT_EQ(gif->ImageCount, 2);
    const SavedImage& first = gif->SavedImages[0];
    EXPECT_EQ(first.ImageDesc.Left, left);
    EXPECT_EQ(first.ImageDesc.Top, top);
    ASSERT_EQ(first.ImageDesc.Width, image.width);
    ASSERT_EQ(first.ImageDesc.Height, image.height);
    EXPECT_EQ(first.ImageDesc.ColorMap, nullptr) << "the global colours need no table";
    EXPECT_EQ(std::vector<uint8_t>(first.RasterBits, first.RasterBits + image.pixels.size()),
              image.pixels);
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, 0, &control);
    EXPECT_EQ(control.DelayTime, 7);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    DGifSavedExtensionToGCB(gif, 1, &control);
    EXPECT_EQ(control.DelayTime, 65'535);
    const SavedImage& second = gif->SavedImages[1];
    ASSERT_NE(second.ImageDesc.ColorMap, nullptr);
    EXPECT_EQ(second.ImageDesc.ColorMap->Colors[200].Red, 0);
    EXPECT_EQ(gif->SColorMap->Colors[200].Red, 200);
    EXPECT_EQ(second.RasterBits[0], 9);
    DGifCloseFile(gif, &error);
  }
}

}  // namespace
}  // namespace kn::frontend
