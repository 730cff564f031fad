// What the page requires of a picture file in one of its six arrays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/picture_format.h"

namespace kn::kartolin {

struct SlotVerdict {
  bool ok = false;
  std::string reason;  // why not, when !ok
  int width = 0;
  int height = 0;
  int length = 0;  // L
};

// Identifier FDh, L within the array's capacity, all 7 + L bytes present, an
// ImageRecord within L, and 1 <= W <= 640 - x, 1 <= H <= 480 - y at the
// array's put position.
SlotVerdict CheckPictureFile(std::span<const uint8_t> file, const formats::PictureSlot& slot);

// The array whose file name is `name`, compared as DOS compares names
// (letters a to z as capitals).
std::optional<formats::PictureSlot> FindSlot(std::string_view name);

// The largest array capacity: no picture larger than this has a use.
int LargestCapacity();

}  // namespace kn::kartolin
