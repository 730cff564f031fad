// The mapping of source pixels, with their opacity, onto the sixteen
// colours of the page (formats::kPagePalette).
#pragma once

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

// kExact: every pixel must be a page colour. kNearest: each other colour
// becomes the nearest page colour. kDither: each becomes the page colour
// nearest to it with the error of the pixels before it added, the error
// spread on to its neighbours (Floyd and Steinberg's weights), so that an
// area of a colour the page lacks keeps its colour on average.
enum class ColourMatch { kExact, kNearest, kDither };

struct ColourOptions {
  ColourMatch match = ColourMatch::kExact;
  // The page colour that transparent pixels become; a partly transparent
  // pixel is its colour laid over this one.
  uint8_t background = 0;
};

struct PageColours {
  IndexedImage image;
  // The pixels that were not page colours (with kNearest or kDither) and
  // the largest squared RGB distance between such a pixel and its page
  // colour.
  int64_t changed_pixels = 0;
  int largest_distance_squared = 0;
  // The pixels that were wholly or partly transparent.
  int64_t transparent_pixels = 0;
};

// The pixels of rect (which must lie inside the image) as page colours.
// With kExact a pixel of any other colour is a ClipError naming its position
// in the source image.
PageColours ToPageColours(const RgbImage& image, const Rect& rect, const ColourOptions& options);

// The squared RGB distance between two colours.
int DistanceSquared(formats::Rgb8 a, formats::Rgb8 b);

}  // namespace kn::kartolin
