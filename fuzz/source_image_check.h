// What every source reader promises: a FormatError with a one-line message,
// or an image of the size it says, within the readers' limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/image.h"

namespace kn::fuzz {

inline void CheckSourceImage(const kartolin::RgbImage& image) {
  Require(image.width >= 1 && image.height >= 1, "a read image is not empty");
  Require(image.width <= kartolin::kMaxSourceSide && image.height <= kartolin::kMaxSourceSide &&
              int64_t{image.width} * image.height <= kartolin::kMaxSourcePixels,
          "a read image is within the readers' limits");
  Require(image.rgb.size() == static_cast<size_t>(image.width) * image.height * 3,
          "a read image holds three bytes a pixel");
}

inline void CheckFormatError(const kartolin::FormatError& error) {
  Require(IsOneLineMessage(error.what()), "a damaged file is reported in one line");
}

// Runs `read` on the bytes; any exception but a FormatError escapes and is
// a finding.
template <typename Reader>
void CheckReader(Reader read, std::span<const uint8_t> bytes) {
  kartolin::RgbImage image;
  try {
    image = read(bytes);
  } catch (const kartolin::FormatError& error) {
    CheckFormatError(error);
    return;
  }
  CheckSourceImage(image);
}

}  // namespace kn::fuzz
