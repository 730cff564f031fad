// BSAVE memory-image files holding one ImageRecord: the .BAX pictures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kartolin/clip/image.h"

namespace kn::kartolin {

// The segment written into the files this utility makes. The loader takes
// the destination from its caller and ignores the field; the value names a
// data segment at linear 10000h, where a program of the page's size would
// have its data, so that the file reads like one saved from that page.
inline constexpr uint16_t kStoredSegment = 0x1000;

struct BsaveHeader {
  uint8_t identifier = 0;
  uint16_t segment = 0;
  uint16_t offset = 0;
  uint16_t length = 0;  // L, the number of data bytes after the header
};

// The first seven bytes of a file; a FormatError when there are fewer.
BsaveHeader ReadBsaveHeader(std::span<const uint8_t> file);

// 4 + 4 * H * ceil(W / 8) bytes: the record's W and H words, then per pixel
// row the plane rows 0 to 3, most significant bit leftmost, padding bits 0.
// A FormatError when the picture is empty or its record exceeds 65535 bytes.
std::vector<uint8_t> EncodeImageRecord(const IndexedImage& image);

// The picture of a record of W x H with W, H >= 1 whose 4 + 4 * H * ceil(W/8)
// bytes are all in `record`; a FormatError otherwise.
IndexedImage DecodeImageRecord(std::span<const uint8_t> record);

struct BsavePicture {
  BsaveHeader header;
  IndexedImage image;
  int64_t record_size = 0;
};

// A whole .BAX file: identifier FDh, all L data bytes present, and an
// ImageRecord that lies within them. A FormatError otherwise.
BsavePicture ReadBsavePicture(std::span<const uint8_t> file);

// The file for `image`, with L = the record's size.
std::vector<uint8_t> WriteBsavePicture(const IndexedImage& image, uint16_t segment,
                                       uint16_t offset);

}  // namespace kn::kartolin
