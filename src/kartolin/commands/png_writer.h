// Indexed 16-colour PNGs of page pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "kartolin/clip/image.h"

namespace kn::kartolin {

// A 4-bit palette PNG whose PLTE is the page palette, so that the indices
// of the picture are the indices of the file.
std::vector<uint8_t> EncodePagePng(const IndexedImage& image);

}  // namespace kn::kartolin
