// Pictures as PNG files: an RGB picture, and a screen of at most 16 colours
// as a 4-bit palette PNG, a sixth of the pixel data of RGB and several times
// quicker to compress, which decodes to the same pixels. A file is put in
// place only when complete (files::OutputFile).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "formats/colour.h"

namespace kn::frontend {

// A picture of colour numbers and the colour each number shows.
struct PalettePicture {
  int width = 0;
  int height = 0;
  std::span<const uint8_t> pixels;  // width x height colour numbers 0..15, row by row
  std::span<const hardware::Rgb8, 16> colours;
};

// The zlib level of palette PNGs, measured on the shots of a whole run
// (make bench, BM_ShotsPalettePng): from level 3 to 4 the files shrink by
// an eighth for a fifth more time; each level above 4 takes much longer for
// a few per cent less (level 6, zlib's default, twice the time for 6 %).
inline constexpr int kPalettePngLevel = 4;

// The PNG file's bytes; throws std::invalid_argument for a picture smaller
// than its size or a colour number above 15, OutputError when libpng fails.
std::vector<uint8_t> EncodePng(const PalettePicture& picture, int level = kPalettePngLevel);

// Each throws OutputError when the file cannot be written.
void WritePng(const std::filesystem::path& path, const PalettePicture& picture);
void WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const hardware::Rgb8> pixels);

}  // namespace kn::frontend
