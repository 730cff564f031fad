// A rectangle of a source image, as given with --rect X,Y,W,H.
#pragma once

#include <string>
#include <string_view>

namespace kn::kartolin {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Four non-negative decimal numbers separated by commas; a ClipError
// otherwise.
Rect ParseRect(std::string_view text);

std::string FormatRect(const Rect& rect);

// A ClipError unless rect has a size and lies inside an image of the given
// size.
void CheckRectInside(const Rect& rect, int image_width, int image_height);

}  // namespace kn::kartolin
