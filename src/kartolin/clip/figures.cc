#include "kartolin/clip/figures.h"

namespace kn::kartolin {

std::string Thousands(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string PixelSize(int width, int height) {
  return std::to_string(width) + "\u00D7" + std::to_string(height);
}

}  // namespace kn::kartolin
