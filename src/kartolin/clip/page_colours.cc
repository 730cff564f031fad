#include "kartolin/clip/page_colours.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "formats/page_palette.h"
#include "kartolin/clip/error.h"

namespace kn::kartolin {

std::optional<uint8_t> ExactPageColour(formats::Rgb8 c) {
  for (int i = 0; i < formats::kPageColourCount; ++i) {
    if (formats::kPagePalette[i] == c) return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

int DistanceSquared(formats::Rgb8 a, formats::Rgb8 b) {
  const int dr = int{a.r} - b.r;
  const int dg = int{a.g} - b.g;
  const int db = int{a.b} - b.b;
  return dr * dr + dg * dg + db * db;
}

uint8_t NearestPageColour(formats::Rgb8 c) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < formats::kPageColourCount; ++i) {
    const int distance = DistanceSquared(c, formats::kPagePalette[i]);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

PageColours ToPageColours(const RgbImage& image, const Rect& rect, ColourMatch match) {
  PageColours out{IndexedImage(rect.width, rect.height)};
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const formats::Rgb8 c = image.At(rect.x + x, rect.y + y);
      const std::optional<uint8_t> index = ExactPageColour(c);
      if (index) {
        out.image.Set(x, y, *index);
        continue;
      }
      if (match == ColourMatch::kNearest) {
        const uint8_t nearest = NearestPageColour(c);
        out.image.Set(x, y, nearest);
        ++out.changed_pixels;
        out.largest_distance_squared = std::max(out.largest_distance_squared,
                                                DistanceSquared(c, formats::kPagePalette[nearest]));
        continue;
      }
      char colour[8];
      std::snprintf(colour, sizeof colour, "%02X%02X%02X", c.r, c.g, c.b);
      throw ClipError("pixel " + std::to_string(rect.x + x) + "," + std::to_string(rect.y + y) +
                      " has colour #" + colour +
                      ", which is not one of the 16 page colours (--nearest maps it)");
    }
  }
  return out;
}

}  // namespace kn::kartolin
