#include "kartolin/clip/rect.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "kartolin/clip/error.h"

namespace kn::kartolin {

Rect ParseRect(std::string_view text) {
  const auto refuse = [&] {
    return ClipError("--rect wants X,Y,W,H as four numbers of 0 or more, not \"" +
                     std::string(text) + "\"");
  };
  std::array<int, 4> values{};
  std::string_view rest = text;
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t comma = rest.find(',');
    const bool last = i + 1 == values.size();
    if (last != (comma == std::string_view::npos)) throw refuse();
    const std::string_view field = rest.substr(0, comma);
    const auto [next, ec] = std::from_chars(field.data(), field.data() + field.size(), values[i]);
    if (ec != std::errc() || field.empty() || next != field.data() + field.size() ||
        values[i] < 0) {
      throw refuse();
    }
    if (!last) rest.remove_prefix(comma + 1);
  }
  return {values[0], values[1], values[2], values[3]};
}

std::string FormatRect(const Rect& rect) {
  return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width) +
         "," + std::to_string(rect.height);
}

void CheckRectInside(const Rect& rect, int image_width, int image_height) {
  if (rect.width <= 0 || rect.height <= 0) {
    throw ClipError("the rectangle " + FormatRect(rect) +
                    " is empty: width and height must be 1 or more");
  }
  const int64_t right = int64_t{rect.x} + rect.width;
  const int64_t bottom = int64_t{rect.y} + rect.height;
  if (rect.x < 0 || rect.y < 0 || right > image_width || bottom > image_height) {
    throw ClipError("the rectangle " + FormatRect(rect) + " reaches outside the " +
                    std::to_string(image_width) + "x" + std::to_string(image_height) + " image");
  }
}

}  // namespace kn::kartolin
