// What changed in the VGA's picture, and when: every write that can change
// what the display shows stamps the piece of video memory it touched (16
// bytes of the planes, or of text memory) with the VGA's generation, and a
// change of the whole picture (a mode set, the palette, the DAC, the CRTC's
// start address) stamps the whole. Whoever shows the picture remembers the generation it last took
// and asks which scan lines changed after it, so that only those are
// converted and sent on. Any number of viewers read the same record; none
// of them has to clear it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace kn::hardware {

inline constexpr int kPlanarScanLines = 480;
inline constexpr int kPlanarBytesPerLine = 80;  // 640 pixels, 8 a byte
inline constexpr int kTextScanLines = 400;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextBytesPerRow = 2 * kTextColumns;  // a character and its attribute a cell
inline constexpr int kTextScanLinesPerRow = kTextScanLines / kTextRows;
inline constexpr int kMaxScanLines = kPlanarScanLines;

// Scan line y of the display is bit y.
using ScanLines = std::bitset<kMaxScanLines>;

class VgaChanges {
 public:
  static constexpr int kChunkShift = 4;  // 16 bytes: a planar line is 5, a text row 10
  static constexpr int kPlaneChunks = 0x10000 >> kChunkShift;
  static constexpr int kTextChunks = 0x8000 >> kChunkShift;

  void MarkPlanes(uint16_t offset, uint64_t stamp) {
    planes_[offset >> kChunkShift] = stamp;
    last_ = stamp;
  }
  void MarkText(uint16_t offset, uint64_t stamp) {
    text_[(offset & 0x7FFF) >> kChunkShift] = stamp;
    last_ = stamp;
  }
  void MarkAll(uint64_t stamp) {
    all_ = stamp;
    last_ = stamp;
  }

  // The stamp of the latest change of any kind; nothing changed after
  // `since` when it is not later.
  uint64_t last() const { return last_; }

  // The scan lines of a planar display starting at plane offset `start`
  // (80 bytes a line) that changed after `since`.
  ScanLines PlanarLinesSince(uint64_t since, uint16_t start) const;
  // The scan lines of the 80x25 text display starting at byte `start` of
  // text memory (16 scan lines a row) that changed after `since`.
  ScanLines TextLinesSince(uint64_t since, uint16_t start) const;

 private:
  std::array<uint64_t, kPlaneChunks> planes_{};
  std::array<uint64_t, kTextChunks> text_{};
  uint64_t all_ = 0;
  uint64_t last_ = 0;
};

}  // namespace kn::hardware
