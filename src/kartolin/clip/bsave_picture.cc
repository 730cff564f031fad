#include "kartolin/clip/bsave_picture.h"

#include <cstdio>
#include <string>

#include "formats/picture_format.h"
#include "kartolin/clip/error.h"

namespace kn::kartolin {
namespace {

namespace pf = formats;

inline constexpr int64_t kMaxLength = 0xFFFF;

uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

std::string Hex2(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v & 0xFFu);
  return text;
}

}  // namespace

BsaveHeader ReadBsaveHeader(std::span<const uint8_t> file) {
  if (file.size() < static_cast<size_t>(pf::kBsaveHeaderSize)) {
    throw FormatError("only " + std::to_string(file.size()) +
                      " bytes, shorter than the 7-byte BSAVE header");
  }
  return {file[0], Word(file, pf::kBsaveSegmentField), Word(file, pf::kBsaveOffsetField),
          Word(file, pf::kBsaveLengthField)};
}

std::vector<uint8_t> EncodeImageRecord(const IndexedImage& image) {
  if (image.width < 1 || image.height < 1)
    throw FormatError("a picture needs a width and height of 1 or more");
  const int64_t size = pf::ImageRecordSize(image.width, image.height);
  if (size > kMaxLength) {
    throw FormatError("a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                      " picture needs a record of " + std::to_string(size) +
                      " bytes, more than a BSAVE file holds (65535)");
  }
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(size));
  PutWord(out, static_cast<uint16_t>(image.width));
  PutWord(out, static_cast<uint16_t>(image.height));
  const int row_bytes = pf::PlaneRowBytes(image.width);
  for (int y = 0; y < image.height; ++y) {
    for (int plane = 0; plane < pf::kPlaneCount; ++plane) {
      for (int b = 0; b < row_bytes; ++b) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int x = b * 8 + bit;
          if (x < image.width && ((image.At(x, y) >> plane) & 1))
            byte |= static_cast<uint8_t>(0x80 >> bit);
        }
        out.push_back(byte);
      }
    }
  }
  return out;
}

IndexedImage DecodeImageRecord(std::span<const uint8_t> record) {
  if (record.size() < static_cast<size_t>(pf::kImageRecordHeaderSize)) {
    throw FormatError("the data hold " + std::to_string(record.size()) +
                      " bytes, too few for the record's width and height");
  }
  const auto width = static_cast<int16_t>(Word(record, 0));
  const auto height = static_cast<int16_t>(Word(record, 2));
  if (width < 1 || height < 1) {
    throw FormatError("the record is " + std::to_string(width) + "x" + std::to_string(height) +
                      "; width and height must be 1 or more");
  }
  const int64_t size = pf::ImageRecordSize(width, height);
  if (size > static_cast<int64_t>(record.size())) {
    throw FormatError("the " + std::to_string(width) + "x" + std::to_string(height) +
                      " record needs " + std::to_string(size) + " bytes, but only " +
                      std::to_string(record.size()) + " are there");
  }
  IndexedImage image(width, height);
  const int row_bytes = pf::PlaneRowBytes(width);
  size_t at = pf::kImageRecordHeaderSize;
  for (int y = 0; y < height; ++y) {
    for (int plane = 0; plane < pf::kPlaneCount; ++plane) {
      for (int x = 0; x < width; ++x) {
        const uint8_t byte = record[at + static_cast<size_t>(x / 8)];
        if ((byte << (x % 8)) & 0x80)
          image.Set(x, y, static_cast<uint8_t>(image.At(x, y) | (1 << plane)));
      }
      at += static_cast<size_t>(row_bytes);
    }
  }
  return image;
}

BsavePicture ReadBsavePicture(std::span<const uint8_t> file) {
  BsavePicture picture;
  picture.header = ReadBsaveHeader(file);
  if (picture.header.identifier != formats::kBsaveIdentifier) {
    throw FormatError("identifier " + Hex2(picture.header.identifier) +
                      ", not FDh: not a BSAVE file");
  }
  const size_t available = file.size() - pf::kBsaveHeaderSize;
  if (available < picture.header.length) {
    throw FormatError("truncated: the header promises " + std::to_string(picture.header.length) +
                      " data bytes, but only " + std::to_string(available) + " follow");
  }
  picture.image = DecodeImageRecord(file.subspan(pf::kBsaveHeaderSize, picture.header.length));
  picture.record_size = pf::ImageRecordSize(picture.image.width, picture.image.height);
  return picture;
}

std::vector<uint8_t> WriteBsavePicture(const IndexedImage& image, uint16_t segment,
                                       uint16_t offset) {
  const std::vector<uint8_t> record = EncodeImageRecord(image);
  std::vector<uint8_t> out;
  out.reserve(pf::kBsaveHeaderSize + record.size());
  out.push_back(formats::kBsaveIdentifier);
  PutWord(out, segment);
  PutWord(out, offset);
  PutWord(out, static_cast<uint16_t>(record.size()));
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

}  // namespace kn::kartolin
