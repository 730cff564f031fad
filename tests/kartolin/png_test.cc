// PNG sources in every colour type, the page PNGs the viewer writes, and
// damaged PNGs.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "kartolin/clip/error.h"
#include "kartolin/clip/page_colours.h"
#include "kartolin/commands/png_reader.h"
#include "kartolin/commands/png_writer.h"
#include "test_support.h"

namespace kn::kartolin {
namespace {

using testing::EncodeIndexedTestPng;
using testing::EncodeTestPng;
using testing::PatternPicture;
using testing::ToRgb;

void ExpectSameImage(const RgbImage& a, const RgbImage& b) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  EXPECT_EQ(a.rgb, b.rgb);
}

TEST(PngReaderTest, ReadsPaletteRgbRgbaAndGreyAsRgb) {
  const RgbImage expected = ToRgb(PatternPicture(5, 3));
  ExpectSameImage(ReadPng(EncodeIndexedTestPng(PatternPicture(5, 3))), expected);
  ExpectSameImage(ReadPng(EncodeTestPng(5, 3, PNG_FORMAT_RGB, expected.rgb)), expected);

  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < expected.rgb.size(); i += 3) {
    rgba.insert(rgba.end(), {expected.rgb[i], expected.rgb[i + 1], expected.rgb[i + 2],
                             static_cast<uint8_t>(i)});  // alpha is dropped
  }
  ExpectSameImage(ReadPng(EncodeTestPng(5, 3, PNG_FORMAT_RGBA, rgba)), expected);

  const std::vector<uint8_t> grey = {0, 85, 170, 255};
  const RgbImage read = ReadPng(EncodeTestPng(4, 1, PNG_FORMAT_GRAY, grey));
  EXPECT_EQ(read.At(1, 0), (formats::Rgb8{85, 85, 85}));
  EXPECT_EQ(read.At(2, 0), (formats::Rgb8{170, 170, 170}));
}

TEST(PngWriterTest, WritesA4BitPaletteImageOfThePagePalette) {
  const IndexedImage picture = PatternPicture(11, 4);
  const std::vector<uint8_t> png = EncodePagePng(picture);
  // IHDR: bit depth 4, colour type 3 (palette); then PLTE of 16 entries.
  ASSERT_GT(png.size(), 41u);
  EXPECT_EQ(png[24], 4);
  EXPECT_EQ(png[25], 3);
  EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "PLTE");
  EXPECT_EQ(png[36], 48);  // 16 RGB triples
  ExpectSameImage(ReadPng(png), ToRgb(picture));
}

TEST(PngReaderTest, RefusesEveryTruncationOfAPng) {
  const std::vector<uint8_t> png = EncodePagePng(PatternPicture(9, 7));
  for (size_t size = 0; size < png.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_THROW(ReadPng(std::span(png).first(size)), FormatError);
  }
}

// The CRC-32 of PNG chunks, so that a test can damage a field and still
// present a chunk whose checksum holds.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// IHDR is at bytes 8..32: length, type, 13 bytes of fields from 16, CRC at 29.
std::vector<uint8_t> WithIhdrField(std::vector<uint8_t> png, size_t at, uint8_t value) {
  png[at] = value;
  const uint32_t crc = Crc32(std::span(png).subspan(12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

TEST(PngReaderTest, RefusesDamagedChunks) {
  const std::vector<uint8_t> good = EncodePagePng(PatternPicture(9, 7));
  std::vector<uint8_t> bad_plte_crc = good;
  bad_plte_crc[41 + 48 + 3] ^= 0x5A;
  std::vector<uint8_t> bad_idat = good;
  bad_idat[good.size() - 12 - 6] ^= 0xA5;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } table[] = {
      {"IHDR width 0", WithIhdrField(good, 19, 0)},
      {"IHDR bit depth 5", WithIhdrField(good, 24, 5)},
      {"IHDR colour type 1", WithIhdrField(good, 25, 1)},
      {"IHDR interlace 7", WithIhdrField(good, 28, 7)},
      {"PLTE checksum", bad_plte_crc},
      {"IDAT data", bad_idat},
  };
  ASSERT_NO_THROW(ReadPng(WithIhdrField(good, 19, 9)));  // the same width: still sound
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(ReadPng(row.bytes), FormatError);
  }
}

TEST(PngReaderTest, RefusesImagesBeyondTheSourceLimit) {
  // A valid 1-pixel PNG whose IHDR claims a width past the limit.
  const std::vector<uint8_t> png = EncodePagePng(PatternPicture(1, 1));
  EXPECT_THROW(ReadPng(WithIhdrField(png, 17, 0x01)), FormatError);  // width 65537
}

TEST(PngReaderTest, RefusesAChunkLongerThanTheFile) {
  // After PLTE, a zTXt chunk whose length claims about 2 GiB, in a file of
  // a hundred bytes: refused by name, before libpng allocates for it.
  std::vector<uint8_t> png = EncodePagePng(PatternPicture(1, 1));
  const std::vector<uint8_t> chunk = {0x7E, 0x00, 0x00, 0x0A, 'z', 'T', 'X', 't', 'a', 'b'};
  png.insert(png.begin() + 8 + 25 + 12 + 48, chunk.begin(), chunk.end());
  try {
    ReadPng(png);
    ADD_FAILURE() << "read";
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find("zTXt"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace kn::kartolin
