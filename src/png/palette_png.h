// A picture of at most 16 colours as a 4-bit palette PNG: the shots of the
// screen and the pictures kartolin view writes. A sixth of the pixel data
// of RGB and several times quicker to compress, it decodes to the same
// pixels, and its colour numbers are the picture's.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "formats/colour.h"

namespace kn::png {

// A picture of colour numbers and the colour each number shows.
struct PalettePicture {
  int width = 0;
  int height = 0;
  std::span<const uint8_t> pixels;  // width x height colour numbers 0..15, row by row
  std::span<const formats::Rgb8, 16> colours;
};

// libpng could not encode the picture (its message).
class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The PNG file's bytes, compressed at zlib's `level` (0 to 9), without
// filters, which rarely help packed palette rows. Throws
// std::invalid_argument for a picture smaller than its size or a colour
// number above 15, PngError when libpng fails.
std::vector<uint8_t> EncodePalettePng(const PalettePicture& picture, int level);

}  // namespace kn::png
