// A source picture file, PNG or PCX, told apart by its first bytes.
#pragma once

#include <cstdint>
#include <span>

#include "kartolin/clip/image.h"

namespace kn::kartolin {

// A FormatError for bytes that are neither a PNG nor a PCX, or a damaged one.
RgbImage ReadSourceImage(std::span<const uint8_t> bytes);

}  // namespace kn::kartolin
