// PNG sources in every colour type, the page PNGs the viewer writes, and
// damaged PNGs.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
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

// One PNG of every kind: its IHDR's colour type, depth and interlace, and
// whether it has a tRNS chunk.
struct PngKind {
  int colour_type;
  int depth;
  bool interlaced;
  bool trns;
};

std::string Describe(const PngKind& kind) {
  return "colour type " + std::to_string(kind.colour_type) + ", depth " +
         std::to_string(kind.depth) + (kind.interlaced ? ", interlaced" : "") +
         (kind.trns ? ", tRNS" : "");
}

// 11x7: rows of odd widths that fill no byte, and every Adam7 pass.
inline constexpr int kKindWidth = 11;
inline constexpr int kKindHeight = 7;

struct Pixel {
  formats::Rgb8 rgb;
  uint8_t alpha;
};

// Each kind's samples of pixel x,y, as stored, and the colour and opacity
// they stand for at 8 bits. A 16-bit sample is its 8-bit value times 257,
// which libpng's scaling brings back exactly; a grey sample of d < 8 bits
// stands for itself times 255 / (2^d - 1).
class KindPicture {
 public:
  explicit KindPicture(const PngKind& kind) : kind_(kind) {}

  int levels() const { return kind_.depth >= 8 ? 256 : 1 << kind_.depth; }
  // The pixel's number among the levels: a pattern that reaches them all.
  int Level(int x, int y) const { return (x * 5 + y * 3 + x * y) % levels(); }
  static uint8_t Channel(int level, int c) {
    return static_cast<uint8_t>((level * 37 + c * 91) % 256);
  }
  static uint8_t Opacity(int level) { return static_cast<uint8_t>(255 - level * 53 % 256); }
  formats::Rgb8 PaletteColour(int level) const {
    return {Channel(level, 0), Channel(level, 1), Channel(level, 2)};
  }
  // With tRNS, the level that is transparent, that of pixel 1,0 (palette
  // entries have alphas of their own).
  int TransparentLevel() const { return Level(1, 0); }

  // The channels a pixel is stored as, before packing.
  std::vector<int> Samples(int x, int y) const {
    const int level = Level(x, y);
    const int wide = kind_.depth == 16 ? 257 : 1;
    switch (kind_.colour_type) {
      case PNG_COLOR_TYPE_GRAY:
        return {kind_.depth == 16 ? Channel(level, 0) * wide : level};
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        return {Channel(level, 0) * wide, Opacity(level) * wide};
      case PNG_COLOR_TYPE_PALETTE:
        return {level};
      case PNG_COLOR_TYPE_RGB:
        return {Channel(level, 0) * wide, Channel(level, 1) * wide, Channel(level, 2) * wide};
      default:  // PNG_COLOR_TYPE_RGB_ALPHA
        return {Channel(level, 0) * wide, Channel(level, 1) * wide, Channel(level, 2) * wide,
                Opacity(level) * wide};
    }
  }

  Pixel Expected(int x, int y) const {
    const int level = Level(x, y);
    const bool transparent = kind_.trns && level == TransparentLevel();
    switch (kind_.colour_type) {
      case PNG_COLOR_TYPE_GRAY: {
        const auto grey = static_cast<uint8_t>(kind_.depth == 16 ? Channel(level, 0)
                                                                 : level * 255 / (levels() - 1));
        return {{grey, grey, grey}, static_cast<uint8_t>(transparent ? 0 : 255)};
      }
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        return {{Channel(level, 0), Channel(level, 0), Channel(level, 0)}, Opacity(level)};
      case PNG_COLOR_TYPE_PALETTE:
        return {PaletteColour(level), kind_.trns ? Opacity(level) : uint8_t{255}};
      case PNG_COLOR_TYPE_RGB:
        return {PaletteColour(level), static_cast<uint8_t>(transparent ? 0 : 255)};
      default:
        return {PaletteColour(level), Opacity(level)};
    }
  }

  // The rows as stored: samples of `depth` bits, packed from the high bit,
  // 16-bit ones high byte first.
  std::vector<std::vector<uint8_t>> Rows() const {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < kKindHeight; ++y) {
      std::vector<uint8_t> row;
      int bits = 0;
      for (int x = 0; x < kKindWidth; ++x) {
        for (int sample : Samples(x, y)) {
          if (kind_.depth == 16) {
            row.insert(row.end(),
                       {static_cast<uint8_t>(sample >> 8), static_cast<uint8_t>(sample)});
          } else if (kind_.depth == 8) {
            row.push_back(static_cast<uint8_t>(sample));
          } else {
            if (bits % 8 == 0) row.push_back(0);
            row.back() |= static_cast<uint8_t>(sample << (8 - kind_.depth - bits % 8));
            bits += kind_.depth;
          }
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::vector<uint8_t> Encode() const {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      ADD_FAILURE() << "libpng could not write " << Describe(kind_);
      return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
          auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, kKindWidth, kKindHeight, kind_.depth, kind_.colour_type,
                 kind_.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    png_color_16 transparent{};
    if (kind_.colour_type == PNG_COLOR_TYPE_PALETTE) {
      for (int level = 0; level < levels(); ++level) {
        const formats::Rgb8 c = PaletteColour(level);
        palette.push_back({c.r, c.g, c.b});
        alphas.push_back(Opacity(level));
      }
      png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (kind_.trns) {
      const int wide = kind_.depth == 16 ? 257 : 1;
      if (kind_.colour_type == PNG_COLOR_TYPE_GRAY) {
        transparent.gray = static_cast<png_uint_16>(
            kind_.depth == 16 ? Channel(TransparentLevel(), 0) * wide : TransparentLevel());
      } else if (kind_.colour_type == PNG_COLOR_TYPE_RGB) {
        const formats::Rgb8 c = PaletteColour(TransparentLevel());
        transparent.red = static_cast<png_uint_16>(c.r * wide);
        transparent.green = static_cast<png_uint_16>(c.g * wide);
        transparent.blue = static_cast<png_uint_16>(c.b * wide);
      }
      png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(),
                   static_cast<int>(alphas.size()), &transparent);
    }
    png_write_info(png, info);
    std::vector<std::vector<uint8_t>> rows = Rows();
    std::vector<png_bytep> pointers;
    for (std::vector<uint8_t>& row : rows) pointers.push_back(row.data());
    png_set_interlace_handling(png);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }

 private:
  PngKind kind_;
};

std::vector<PngKind> EveryPngKind() {
  const struct {
    int colour_type;
    std::vector<int> depths;
    bool may_have_trns;
  } kTypes[] = {
      {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true}, {PNG_COLOR_TYPE_RGB, {8, 16}, true},
      {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},  {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
      {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
  };
  std::vector<PngKind> kinds;
  for (const auto& type : kTypes) {
    for (int depth : type.depths) {
      for (bool interlaced : {false, true}) {
        for (bool trns : {false, true}) {
          if (trns && !type.may_have_trns) continue;
          kinds.push_back({type.colour_type, depth, interlaced, trns});
        }
      }
    }
  }
  return kinds;
}

TEST(PngReaderTest, ReadsEveryColourTypeAndDepthInterlacedOrNot) {
  const std::vector<PngKind> kinds = EveryPngKind();
  ASSERT_EQ(kinds.size(), 52u);  // 15 depths, 11 of them also with tRNS, each plain and interlaced
  for (const PngKind& kind : kinds) {
    SCOPED_TRACE(Describe(kind));
    const KindPicture picture(kind);
    const RgbImage read = ReadPng(picture.Encode());
    ASSERT_EQ(read.width, kKindWidth);
    ASSERT_EQ(read.height, kKindHeight);
    const bool has_alpha = kind.trns || (kind.colour_type & PNG_COLOR_MASK_ALPHA) != 0;
    EXPECT_EQ(read.alpha.empty(), !has_alpha) << "an opaque picture keeps no alpha";
    for (int y = 0; y < kKindHeight; ++y) {
      for (int x = 0; x < kKindWidth; ++x) {
        const Pixel want = picture.Expected(x, y);
        ASSERT_EQ(read.At(x, y), want.rgb) << "pixel " << x << "," << y;
        ASSERT_EQ(read.AlphaAt(x, y), want.alpha) << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(PngReaderTest, ReadsTheSimpleFormatsAsTheyWereWritten) {
  const RgbImage expected = ToRgb(PatternPicture(5, 3));
  ExpectSameImage(ReadPng(EncodeIndexedTestPng(PatternPicture(5, 3))), expected);
  ExpectSameImage(ReadPng(EncodeTestPng(5, 3, PNG_FORMAT_RGB, expected.rgb)), expected);

  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < expected.rgb.size(); i += 3) {
    rgba.insert(rgba.end(), {expected.rgb[i], expected.rgb[i + 1], expected.rgb[i + 2],
                             static_cast<uint8_t>(i)});
  }
  const RgbImage with_alpha = ReadPng(EncodeTestPng(5, 3, PNG_FORMAT_RGBA, rgba));
  ExpectSameImage(with_alpha, expected);
  EXPECT_EQ(with_alpha.AlphaAt(0, 0), 0);
  EXPECT_EQ(with_alpha.AlphaAt(1, 0), 3);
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
