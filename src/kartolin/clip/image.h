// The two in-memory images the utility works with: true colour as read from
// a source file, and 4-bit page colour indices as stored in a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/colour.h"

namespace kn::kartolin {

// Readers refuse sources beyond these, so that a damaged header cannot make
// them allocate without bound.
inline constexpr int kMaxSourceSide = 8192;
inline constexpr int64_t kMaxSourcePixels = int64_t{1} << 24;

// A pixel's opacity: 0 transparent, 255 opaque.
inline constexpr uint8_t kOpaque = 255;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
  // One byte a pixel, as rgb; empty when every pixel is opaque.
  std::vector<uint8_t> alpha;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {}

  formats::Rgb8 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  uint8_t AlphaAt(int x, int y) const {
    return alpha.empty() ? kOpaque : alpha[static_cast<size_t>(y) * width + x];
  }
  void Set(int x, int y, formats::Rgb8 c) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    rgb[i] = c.r;
    rgb[i + 1] = c.g;
    rgb[i + 2] = c.b;
  }
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // colour index 0..15 a pixel, rows top to bottom

  IndexedImage() = default;
  IndexedImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set(int x, int y, uint8_t v) { pixels[static_cast<size_t>(y) * width + x] = v; }
  friend bool operator==(const IndexedImage&, const IndexedImage&) = default;
};

}  // namespace kn::kartolin
