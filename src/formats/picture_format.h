// The picture file format: a BSAVE memory image holding one ImageRecord.
// Shared by the loader, the blit and the kartolin clip utility.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kn::formats {

// BSAVE header: identifier, stored segment, stored offset, length L.
inline constexpr uint8_t kBsaveIdentifier = 0xFD;
inline constexpr int kBsaveHeaderSize = 7;
inline constexpr int kBsaveSegmentField = 1;
inline constexpr int kBsaveOffsetField = 3;
inline constexpr int kBsaveLengthField = 5;

// ImageRecord: width W and height H (signed words), then per pixel row the
// four plane rows (plane 0 first) of B = ceil(W / 8) bytes each.
inline constexpr int kImageRecordHeaderSize = 4;
inline constexpr int kPlaneCount = 4;

constexpr int32_t PlaneRowBytes(int32_t width) {
  return (width + 7) / 8;
}

// 4 + 4 * H * ceil(W / 8), computed wide so that no signed word overflows.
constexpr int64_t ImageRecordSize(int32_t width, int32_t height) {
  return kImageRecordHeaderSize +
         int64_t{kPlaneCount} * int64_t{height} * int64_t{PlaneRowBytes(width)};
}

// The page the pictures are put on.
inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 480;

// One of the six picture arrays of the data segment, with the file that is
// loaded into it and where the page puts it.
struct PictureSlot {
  std::string_view file;
  uint16_t offset;  // first byte in the data segment
  uint16_t words;   // capacity in 16-bit words
  int16_t put_x;    // top-left corner on the page
  int16_t put_y;
  constexpr int capacity_bytes() const { return int{words} * 2; }
};

// In order of offset; they lie back to back from 0036h to 7A37h.
inline constexpr std::array<PictureSlot, 6> kPictureSlots = {{
    {"T1.BAX", 0x0036, 1349, 116, 32},
    {"LOGO.BAX", 0x0AC0, 6001, 390, 84},
    {"T2.BAX", 0x39A2, 4067, 94, 210},
    {"OWORD.BAX", 0x5968, 567, 400, 404},
    {"211.BAX", 0x5DD6, 2959, 430, 352},
    {"GRAPE.BAX", 0x74F4, 674, 54, 63},
}};

}  // namespace kn::formats
