// BSAVE pictures: the ImageRecord layout, the 7-byte header, and what a
// reader refuses.
#include "kartolin/clip/bsave_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/picture_format.h"
#include "kartolin/clip/error.h"
#include "test_support.h"

namespace kn::kartolin {
namespace {

using testing::PatternPicture;

// Row 0 runs through colours 0..12, row 1 is all white.
IndexedImage ThirteenByTwo() {
  IndexedImage image(13, 2);
  for (int x = 0; x < 13; ++x) {
    image.Set(x, 0, static_cast<uint8_t>(x));
    image.Set(x, 1, 15);
  }
  return image;
}

TEST(ImageRecordTest, ThirteenByTwoIsTwentyBytesOfPlaneRows) {
  const std::vector<uint8_t> expected = {
      0x0D, 0x00, 0x02, 0x00,                          // W 13, H 2
      0x55, 0x50, 0x33, 0x30, 0x0F, 0x08, 0x00, 0xF8,  // row 0, planes 0..3
      0xFF, 0xF8, 0xFF, 0xF8, 0xFF, 0xF8, 0xFF, 0xF8,  // row 1: padding bits stay 0
  };
  EXPECT_EQ(EncodeImageRecord(ThirteenByTwo()), expected);
}

TEST(ImageRecordTest, FileHeaderCarriesSegmentOffsetAndRecordLength) {
  const std::vector<uint8_t> file = WriteBsavePicture(ThirteenByTwo(), 0x1234, 0x74F4);
  ASSERT_EQ(file.size(), 27u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 7),
            (std::vector<uint8_t>{0xFD, 0x34, 0x12, 0xF4, 0x74, 20, 0}));
}

TEST(ImageRecordTest, DecodeInvertsEncodeForEveryEdgeOfTheByteGrid) {
  constexpr std::pair<int, int> kSizes[] = {{1, 1},  {7, 3},  {8, 2},  {9, 2},
                                            {16, 1}, {17, 5}, {63, 4}, {640, 2}};
  for (const auto& [w, h] : kSizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const IndexedImage image = PatternPicture(w, h);
    const std::vector<uint8_t> record = EncodeImageRecord(image);
    EXPECT_EQ(static_cast<int64_t>(record.size()), formats::ImageRecordSize(w, h));
    EXPECT_EQ(DecodeImageRecord(record), image);
  }
}

TEST(ImageRecordTest, RefusesEmptyAndOversizedPictures) {
  EXPECT_THROW(EncodeImageRecord(IndexedImage(0, 5)), FormatError);
  // 4 + 4 * 2048 * 8 = 65540 bytes: more than the length word holds.
  EXPECT_THROW(EncodeImageRecord(IndexedImage(64, 2048)), FormatError);
}

TEST(BsavePictureTest, ReadsBackWhatWasWrittenAndIgnoresSurplusBytes) {
  std::vector<uint8_t> file = WriteBsavePicture(PatternPicture(21, 6), kStoredSegment, 0x0036);
  file.insert(file.end(), {1, 2, 3});
  const BsavePicture picture = ReadBsavePicture(file);
  EXPECT_EQ(picture.header.identifier, 0xFD);
  EXPECT_EQ(picture.header.segment, kStoredSegment);
  EXPECT_EQ(picture.header.offset, 0x0036);
  EXPECT_EQ(picture.header.length, 4 + 4 * 6 * 3);
  EXPECT_EQ(picture.record_size, 4 + 4 * 6 * 3);
  EXPECT_EQ(picture.image, PatternPicture(21, 6));
}

struct BadFile {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;
};

std::vector<uint8_t> Good() {
  return WriteBsavePicture(ThirteenByTwo(), kStoredSegment, 0);
}

std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> values) {
  for (size_t i = 0; i < values.size(); ++i) bytes[at + i] = values[i];
  return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(BsavePictureTest, RefusesDamagedFiles) {
  const std::vector<BadFile> table = {
      {"empty", {}, "shorter than the 7-byte BSAVE header"},
      {"six bytes", Cut(Good(), 6), "shorter than the 7-byte BSAVE header"},
      {"identifier FEh", With(Good(), 0, {0xFE}), "identifier FEh, not FDh"},
      {"data cut short", Cut(Good(), 26), "promises 20 data bytes, but only 19 follow"},
      {"length too small for W and H", With(Good(), 5, {3, 0}), "too few"},
      {"length below the record", With(Good(), 5, {19, 0}), "needs 20 bytes, but only 19"},
      {"width 0", With(Good(), 7, {0, 0}), "width and height must be 1"},
      {"negative height", With(Good(), 9, {0xFF, 0xFF}), "width and height must be 1"},
  };
  for (const BadFile& row : table) {
    SCOPED_TRACE(row.name);
    try {
      ReadBsavePicture(row.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kn::kartolin
