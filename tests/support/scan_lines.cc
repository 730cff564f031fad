#include "support/scan_lines.h"

namespace kn::test {

std::string ScanLinesText(const hardware::ScanLines& lines) {
  std::string out;
  const int count = static_cast<int>(lines.size());
  for (int y = 0; y < count; ++y) {
    if (!lines.test(static_cast<size_t>(y))) continue;
    int last = y;
    while (last + 1 < count && lines.test(static_cast<size_t>(last) + 1)) ++last;
    out +=
        (out.empty() ? "" : " ") + std::to_string(y) + (last > y ? "-" + std::to_string(last) : "");
    y = last;
  }
  return out.empty() ? "none" : out;
}

}  // namespace kn::test
