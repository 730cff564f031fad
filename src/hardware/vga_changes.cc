#include "hardware/vga_changes.h"

namespace kn::hardware {
namespace {

// The lines of a display of `lines` scan lines: all of them.
ScanLines AllLines(int lines) {
  ScanLines all;
  for (int y = 0; y < lines; ++y) all.set(static_cast<size_t>(y));
  return all;
}

// Whether a chunk of the `count` bytes from `first` has a stamp after
// `since`; the bytes wrap at the end of the memory (64 KiB of planes, 32 KiB
// of text).
template <size_t kChunks>
bool StampedSince(const std::array<uint64_t, kChunks>& stamps, uint64_t since, uint32_t first,
                  int count) {
  constexpr int kShift = VgaChanges::kChunkShift;
  uint32_t last = first + static_cast<uint32_t>(count) - 1;
  for (uint32_t chunk = first >> kShift; chunk <= last >> kShift; ++chunk) {
    if (stamps[chunk % kChunks] > since) return true;
  }
  return false;
}

}  // namespace

ScanLines VgaChanges::PlanarLinesSince(uint64_t since, uint16_t start) const {
  if (last_ <= since) return {};
  if (all_ > since) return AllLines(kPlanarScanLines);
  ScanLines lines;
  for (int y = 0; y < kPlanarScanLines; ++y) {
    uint32_t first = (uint32_t{start} + static_cast<uint32_t>(y * kPlanarBytesPerLine)) & 0xFFFF;
    if (StampedSince(planes_, since, first, kPlanarBytesPerLine)) lines.set(static_cast<size_t>(y));
  }
  return lines;
}

ScanLines VgaChanges::TextLinesSince(uint64_t since, uint16_t start) const {
  if (last_ <= since) return {};
  if (all_ > since) return AllLines(kTextScanLines);
  ScanLines lines;
  for (int row = 0; row < kTextRows; ++row) {
    uint32_t first = (uint32_t{start} + static_cast<uint32_t>(row * kTextBytesPerRow)) & 0x7FFF;
    if (!StampedSince(text_, since, first, kTextBytesPerRow)) continue;
    for (int line = 0; line < kTextScanLinesPerRow; ++line) {
      const int y = row * kTextScanLinesPerRow + line;
      lines.set(static_cast<size_t>(y));
    }
  }
  return lines;
}

}  // namespace kn::hardware
