/*
 * Decodes a PCX file into an RGB image. ReadPcx checks the header, picks the palette, unpacks all
 * scan lines into one buffer and then looks up each pixel's colour. The checks come in an order
 * that matters: sizes are bounded before memory is reserved, and bytes per line is proved wide
 * enough before pixels are indexed. The palette must be found before decoding, because in the
 * 256-colour kind it is cut off the end of the image data.
 */
#include "kartolin/commands/pcx_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "formats/page_palette.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/page_colours.h"

namespace kn::kartolin {
namespace {

// Header fields (offsets into the 128-byte header).
inline constexpr size_t kHeaderSize = 128;
inline constexpr uint8_t kManufacturer = 0x0A;
inline constexpr size_t kVersionField = 1;
inline constexpr size_t kEncodingField = 2;
inline constexpr size_t kBitsField = 3;
// Four 16-bit words, low byte first, the corners both inside the image.
inline constexpr size_t kWindowField = 4;  // xmin, ymin, xmax, ymax
inline constexpr size_t kEgaPaletteField = 16;
inline constexpr size_t kPlanesField = 65;
inline constexpr size_t kBytesPerLineField = 66;

inline constexpr uint8_t kEncodingRaw = 0;
inline constexpr uint8_t kEncodingRle = 1;
// Version 3 files carry no palette; they mean the standard colours.
inline constexpr uint8_t kVersionWithoutPalette = 3;

// A byte with the top two bits set starts a run of (byte & 3Fh) copies of
// the byte after it.
inline constexpr uint8_t kRunFlag = 0xC0;
inline constexpr uint8_t kRunCount = 0x3F;

// The 256-colour palette: a marker byte and 256 RGB triples at the end.
inline constexpr uint8_t kVgaPaletteMarker = 0x0C;
// 769 bytes, counted back from the end of the file.
inline constexpr size_t kVgaPaletteSize = 1 + 256 * 3;

// Decoded scan lines may not exceed this, whatever bytes per line claims.
inline constexpr int64_t kMaxDecodedBytes = int64_t{1} << 26;

// The pair of header fields that decides how pixels are stored; only the two combinations below
// are accepted.
struct Kind {
  int bits;
  int planes;
};
inline constexpr Kind kSixteenColours{1, 4};
inline constexpr Kind kTwoFiftySixColours{8, 1};

// Low byte first: 7Fh 02h gives 027Fh, which is 639. The caller makes sure that at + 1 is inside
// the span.
uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The scan lines, each `planes` runs of bytes_per_line bytes. Runs may cross
// from one line into the next, as some writers make them.
std::vector<uint8_t> DecodeScanLines(std::span<const uint8_t> data, uint8_t encoding,
                                     size_t total) {
  std::vector<uint8_t> out;
  out.reserve(total);
  size_t in = 0;
  // Stops at exactly `total` bytes, so anything left in the data is ignored. Each pass consumes at
  // least one byte, so damaged data cannot loop forever.
  while (out.size() < total) {
    if (in >= data.size()) {
      throw FormatError("damaged PCX: the image data end after " + std::to_string(out.size()) +
                        " of " + std::to_string(total) + " bytes");
    }
    const uint8_t byte = data[in++];
    if (encoding == kEncodingRle && (byte & kRunFlag) == kRunFlag) {
      if (in >= data.size()) throw FormatError("damaged PCX: the image data end inside a run");
      // A run reaching past the last line is cut to what is still needed. C3h 05h gives three
      // bytes of 05h; C0h is a run of none, which still consumes the byte after it.
      const size_t count = std::min<size_t>(byte & kRunCount, total - out.size());
      out.insert(out.end(), count, data[in++]);
    } else {
      out.push_back(byte);
    }
  }
  return out;
}

// Needs 3 * count bytes and a count of at most 256. Entries from count on keep their initial
// value.
std::array<formats::Rgb8, 256> ReadTriples(std::span<const uint8_t> bytes, size_t count) {
  std::array<formats::Rgb8, 256> palette{};
  for (size_t i = 0; i < count; ++i) {
    palette[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
  return palette;
}

}  // namespace

// Looks at one byte only, so true is a hint; ReadPcx does the real checking.
bool LooksLikePcx(std::span<const uint8_t> bytes) {
  return !bytes.empty() && bytes[0] == kManufacturer;
}

RgbImage ReadPcx(std::span<const uint8_t> bytes) {
  // Every fixed header offset read below relies on this length.
  if (bytes.size() < kHeaderSize) {
    throw FormatError("damaged PCX: " + std::to_string(bytes.size()) +
                      " bytes, shorter than the 128-byte header");
  }
  if (bytes[0] != kManufacturer) throw FormatError("not a PCX file (first byte is not 0Ah)");
  const uint8_t encoding = bytes[kEncodingField];
  if (encoding != kEncodingRle && encoding != kEncodingRaw) {
    throw FormatError("damaged PCX: unknown encoding " + std::to_string(encoding));
  }
  const Kind kind{bytes[kBitsField], bytes[kPlanesField]};
  const bool sixteen = kind.bits == kSixteenColours.bits && kind.planes == kSixteenColours.planes;
  const bool two_fifty_six =
      kind.bits == kTwoFiftySixColours.bits && kind.planes == kTwoFiftySixColours.planes;
  if (!sixteen && !two_fifty_six) {
    throw FormatError("unsupported PCX kind: " + std::to_string(kind.bits) + " bits, " +
                      std::to_string(kind.planes) +
                      " planes (16-colour 1x4 and 256-colour 8x1 are read)");
  }

  const int xmin = Word(bytes, kWindowField);
  const int ymin = Word(bytes, kWindowField + 2);
  const int xmax = Word(bytes, kWindowField + 4);
  const int ymax = Word(bytes, kWindowField + 6);
  if (xmax < xmin || ymax < ymin) {
    throw FormatError("damaged PCX: the window " + std::to_string(xmin) + "," +
                      std::to_string(ymin) + " to " + std::to_string(xmax) + "," +
                      std::to_string(ymax) + " is empty");
  }
  // Both corners belong to the image: 0 to 639 is 640 pixels.
  const int width = xmax - xmin + 1;
  const int height = ymax - ymin + 1;
  // The product is taken in 64 bits, as two sides from 16-bit fields can exceed an int.
  if (width > kMaxSourceSide || height > kMaxSourceSide ||
      int64_t{width} * height > kMaxSourcePixels) {
    throw FormatError("PCX image " + std::to_string(width) + "x" + std::to_string(height) +
                      " is too large");
  }
  const int bytes_per_line = Word(bytes, kBytesPerLineField);
  // Bytes one plane needs for a line, rounded up: 10 pixels of 1 bit need (10 + 7) / 8 = 2. A
  // larger bytes_per_line is allowed; the rest is padding the pixel loop never reads.
  const int needed = (width * kind.bits + 7) / 8;
  if (bytes_per_line < needed) {
    throw FormatError("damaged PCX: " + std::to_string(bytes_per_line) +
                      " bytes per line cannot hold " + std::to_string(width) + " pixels");
  }
  const int64_t line_bytes = int64_t{bytes_per_line} * kind.planes;
  if (line_bytes * height > kMaxDecodedBytes) throw FormatError("PCX image data too large");

  std::span<const uint8_t> data = bytes.subspan(kHeaderSize);
  std::array<formats::Rgb8, 256> palette{};
  if (two_fifty_six) {
    // The size test comes first, so the marker's index cannot wrap, and the palette cannot overlap
    // the header.
    if (bytes.size() < kHeaderSize + kVgaPaletteSize ||
        bytes[bytes.size() - kVgaPaletteSize] != kVgaPaletteMarker) {
      throw FormatError("damaged PCX: the 256-colour palette (0Ch and 768 bytes) is missing");
    }
    palette = ReadTriples(bytes.subspan(bytes.size() - kVgaPaletteSize + 1), 256);
    // Takes the palette off the image data, so that a file with too few scan lines fails instead
    // of having colours decoded as pixels.
    data = data.first(data.size() - kVgaPaletteSize);
  } else if (bytes[kVersionField] == kVersionWithoutPalette) {
    for (int i = 0; i < formats::kPageColourCount; ++i) palette[i] = formats::kPagePalette[i];
  } else {
    // 16 triples from offset 16 end at offset 64, well inside the header.
    palette = ReadTriples(bytes.subspan(kEgaPaletteField), formats::kPageColourCount);
  }

  const std::vector<uint8_t> lines =
      DecodeScanLines(data, encoding, static_cast<size_t>(line_bytes * height));
  RgbImage image(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = lines.data() + static_cast<size_t>(line_bytes * y);
    for (int x = 0; x < width; ++x) {
      int index = 0;
      if (two_fifty_six) {
        index = line[x];
      } else {
        // Each plane gives one bit of the index, the leftmost pixel in the top bit. For x = 10
        // that is byte 1 of the plane, shifted right by 5; set in planes 0 and 2 only, it gives
        // index 1 + 4 = 5.
        for (int p = 0; p < kind.planes; ++p) {
          const uint8_t byte = line[p * bytes_per_line + x / 8];
          index |= ((byte >> (7 - x % 8)) & 1) << p;
        }
      }
      // The index stays within the 256 entries: a byte is at most 255, and four planes give at
      // most 15.
      image.Set(x, y, palette[index]);
    }
  }
  return image;
}

}  // namespace kn::kartolin
