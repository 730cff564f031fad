#include "kartolin/clip/page_colours.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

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

namespace {

inline constexpr int kAlphaMax = kOpaque;
inline constexpr int kChannelMax = 255;

// Colour `top` at opacity `alpha` laid over `under`, rounded.
formats::Rgb8 Over(formats::Rgb8 top, uint8_t alpha, formats::Rgb8 under) {
  const auto mix = [alpha](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * alpha + b * (kAlphaMax - alpha) + kAlphaMax / 2) / kAlphaMax);
  };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

// Floyd and Steinberg's spread of a pixel's error, in sixteenths: to the
// next pixel, and to the three below it.
struct ErrorShare {
  int dx;
  int dy;
  int sixteenths;
};
inline constexpr ErrorShare kErrorSpread[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
inline constexpr int kSpreadWhole = 16;

// The error each pixel of the rectangle has been given, in sixteenths of a
// colour step, for each channel.
class ErrorField {
 public:
  ErrorField(int width, int height)
      : width_(width), height_(height), errors_(static_cast<size_t>(width) * height) {}

  // The colour `c` with the error given to pixel x,y added.
  formats::Rgb8 With(formats::Rgb8 c, int x, int y) const {
    const std::array<int, 3>& e = errors_[Index(x, y)];
    const auto add = [](uint8_t v, int sixteenths) {
      const int rounded =
          (sixteenths + (sixteenths < 0 ? -1 : 1) * kSpreadWhole / 2) / kSpreadWhole;
      return static_cast<uint8_t>(std::clamp(v + rounded, 0, kChannelMax));
    };
    return {add(c.r, e[0]), add(c.g, e[1]), add(c.b, e[2])};
  }

  // Pixel x,y wanted `wanted` and got `got`: the difference goes on.
  void Spread(int x, int y, formats::Rgb8 wanted, formats::Rgb8 got) {
    const std::array<int, 3> error = {wanted.r - got.r, wanted.g - got.g, wanted.b - got.b};
    for (const ErrorShare& to : kErrorSpread) {
      const int nx = x + to.dx;
      const int ny = y + to.dy;
      if (nx < 0 || nx >= width_ || ny >= height_) continue;
      std::array<int, 3>& e = errors_[Index(nx, ny)];
      for (size_t c = 0; c < e.size(); ++c) e[c] += error[c] * to.sixteenths;
    }
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<std::array<int, 3>> errors_;
};

std::string Hex(formats::Rgb8 c) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "%02X%02X%02X", c.r, c.g, c.b);
  return std::string("#") + colour;
}

[[noreturn]] void RefuseColour(int x, int y, formats::Rgb8 c, uint8_t alpha) {
  std::string pixel = "pixel " + std::to_string(x) + "," + std::to_string(y);
  if (alpha != kOpaque) {
    pixel +=
        " is partly transparent (alpha " + std::to_string(alpha) + "); laid over the background it";
  }
  throw ClipError(pixel + " has colour " + Hex(c) +
                  ", which is not one of the 16 page colours (--nearest or --dither maps it)");
}

}  // namespace

PageColours ToPageColours(const RgbImage& image, const Rect& rect, const ColourOptions& options) {
  PageColours out{IndexedImage(rect.width, rect.height)};
  const formats::Rgb8 background = formats::kPagePalette[options.background];
  std::optional<ErrorField> errors;
  if (options.match == ColourMatch::kDither) errors.emplace(rect.width, rect.height);
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const int sx = rect.x + x;
      const int sy = rect.y + y;
      const uint8_t alpha = image.AlphaAt(sx, sy);
      if (alpha != kOpaque) ++out.transparent_pixels;
      // Nothing shows there: the background, and no error spreads from it.
      if (alpha == 0) {
        out.image.Set(x, y, options.background);
        continue;
      }
      formats::Rgb8 source = image.At(sx, sy);
      if (alpha != kOpaque) source = Over(source, alpha, background);
      uint8_t index = 0;
      if (errors) {
        const formats::Rgb8 wanted = errors->With(source, x, y);
        index = NearestPageColour(wanted);
        errors->Spread(x, y, wanted, formats::kPagePalette[index]);
      } else if (const std::optional<uint8_t> exact = ExactPageColour(source)) {
        index = *exact;
      } else if (options.match == ColourMatch::kNearest) {
        index = NearestPageColour(source);
      } else {
        RefuseColour(sx, sy, source, alpha);
      }
      out.image.Set(x, y, index);
      if (formats::kPagePalette[index] != source) {
        ++out.changed_pixels;
        out.largest_distance_squared = std::max(
            out.largest_distance_squared, DistanceSquared(source, formats::kPagePalette[index]));
      }
    }
  }
  return out;
}

}  // namespace kn::kartolin
