#include "test_support.h"

#include <png.h>

#include <stdexcept>

#include "formats/page_palette.h"
#include "kartolin/clip/page_colours.h"

namespace kn::kartolin::testing {

test::ProgramResult RunKartolin(const std::vector<std::string>& args) {
  return test::RunProgram(BinDir() / "kartolin", args);
}

namespace {

std::vector<uint8_t> WriteSimplePng(png_image& image, const void* pixels, const void* colormap) {
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap)) {
    throw std::runtime_error(image.message);
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap)) {
    throw std::runtime_error(image.message);
  }
  out.resize(size);
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeTestPng(int width, int height, uint32_t format,
                                   std::span<const uint8_t> pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  return WriteSimplePng(image, pixels.data(), nullptr);
}

std::vector<uint8_t> EncodeIndexedTestPng(const IndexedImage& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = formats::kPageColourCount;
  std::vector<uint8_t> colormap;
  for (const formats::Rgb8& c : formats::kPagePalette)
    colormap.insert(colormap.end(), {c.r, c.g, c.b});
  return WriteSimplePng(image, picture.pixels.data(), colormap.data());
}

RgbImage ToRgb(const IndexedImage& picture) {
  RgbImage out(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) out.Set(x, y, formats::kPagePalette[picture.At(x, y)]);
  }
  return out;
}

IndexedImage PatternPicture(int width, int height) {
  IndexedImage out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      out.Set(x, y, static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 16));
  }
  return out;
}

}  // namespace kn::kartolin::testing
