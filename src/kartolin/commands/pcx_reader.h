// PC Paintbrush PCX sources: the 16-colour kind (4 planes of 1 bit, EGA
// palette in the header) and the 256-colour kind (1 plane of 8 bits,
// palette after the image data).
#pragma once

#include <cstdint>
#include <span>

#include "kartolin/clip/image.h"

namespace kn::kartolin {

// A FormatError for any other kind, a damaged header, image data that end
// before the last scan line, a 256-colour file without its palette, or an
// image beyond kMaxSourceSide or kMaxSourcePixels.
RgbImage ReadPcx(std::span<const uint8_t> bytes);

// Whether the bytes start like a PCX header.
bool LooksLikePcx(std::span<const uint8_t> bytes);

}  // namespace kn::kartolin
