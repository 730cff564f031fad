// PNG sources of any colour type, read through libpng into 8-bit RGB and
// an opacity.
#pragma once

#include <cstdint>
#include <span>

#include "kartolin/clip/image.h"

namespace kn::kartolin {

// Palette, grey and 16-bit images are expanded, interlaced ones put
// together; an alpha channel or a tRNS chunk becomes the image's alpha;
// gamma is left alone (the stored values are the colours). A FormatError for bytes
// that are not a whole, sound PNG, or one beyond kMaxSourceSide or
// kMaxSourcePixels.
RgbImage ReadPng(std::span<const uint8_t> bytes);

// Whether the bytes start with the PNG signature.
bool LooksLikePng(std::span<const uint8_t> bytes);

}  // namespace kn::kartolin
