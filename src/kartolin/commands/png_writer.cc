#include "kartolin/commands/png_writer.h"

#include <string>

#include "formats/page_palette.h"
#include "kartolin/clip/error.h"
#include "png/palette_png.h"

namespace kn::kartolin {
namespace {

// zlib's default level, at which kartolin view has always written.
inline constexpr int kViewPngLevel = 6;

}  // namespace

std::vector<uint8_t> EncodePagePng(const IndexedImage& image) {
  try {
    return png::EncodePalettePng({image.width, image.height, image.pixels, formats::kPagePalette},
                                 kViewPngLevel);
  } catch (const png::PngError& e) {
    throw FormatError(std::string("cannot encode PNG: ") + e.what());
  }
}

}  // namespace kn::kartolin
