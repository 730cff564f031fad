// The mapping of source colours onto the sixteen colours of the page
// (formats::kPagePalette).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "formats/colour.h"
#include "kartolin/clip/image.h"
#include "kartolin/clip/rect.h"

namespace kn::kartolin {

// The index of a colour that is exactly one of the page's, if it is.
std::optional<uint8_t> ExactPageColour(formats::Rgb8 c);

// The page colour nearest to c by squared RGB distance; ties go to the
// lower index.
uint8_t NearestPageColour(formats::Rgb8 c);

enum class ColourMatch { kExact, kNearest };

struct PageColours {
  IndexedImage image;
  // The pixels that were not page colours (with kNearest) and the largest
  // squared RGB distance between such a pixel and its page colour.
  int64_t changed_pixels = 0;
  int largest_distance_squared = 0;
};

// The pixels of rect (which must lie inside the image) as page colours.
// With kExact a pixel of any other colour is a ClipError naming its position
// in the source image.
PageColours ToPageColours(const RgbImage& image, const Rect& rect, ColourMatch match);

// The squared RGB distance between two colours.
int DistanceSquared(formats::Rgb8 a, formats::Rgb8 b);

}  // namespace kn::kartolin
