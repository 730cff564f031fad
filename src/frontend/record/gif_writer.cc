/*
 * Assembles the GIF's blocks in buffer_ and passes each finished section to the sink: Start the
 * header, Frame one image, Finish the trailer. Start must come first, since Frame compares its
 * colours with the global table stored there to decide whether to write a local one. Pixels go
 * through lzw_, whose output is then cut into length-prefixed sub-blocks. Nothing is seeked or
 * patched afterwards, so the sink can be a plain stream.
 */
#include "frontend/record/gif_writer.h"

#include <algorithm>
#include <string_view>

namespace kn::frontend {
namespace {

inline constexpr std::string_view kSignature = "GIF89a";
inline constexpr uint8_t kExtension = 0x21;
inline constexpr uint8_t kApplicationLabel = 0xFF;
inline constexpr uint8_t kGraphicControlLabel = 0xF9;
inline constexpr uint8_t kImageSeparator = 0x2C;
inline constexpr uint8_t kTrailer = 0x3B;
inline constexpr uint8_t kBlockEnd = 0;
inline constexpr size_t kMaxSubBlock = 255;
// Packed fields: a colour table of 2^8 entries, 8 bits of colour resolution.
inline constexpr uint8_t kGlobalTable = 0x80 | (8 - 1) << 4 | (8 - 1);
// The top bit says a table follows, and the low bits hold the size exponent less one: 7 for 256
// entries.
inline constexpr uint8_t kLocalTable = 0x80 | (8 - 1);
// Disposal "do not dispose": the next frame draws over this one.
inline constexpr uint8_t kLeaveInPlace = 1 << 2;
// Only fills the field: the packed byte written in Frame leaves the transparency bit clear, so
// index 255 is drawn like any other.
inline constexpr uint8_t kNoTransparentIndex = 0xFF;
// NETSCAPE2.0's sub-block 1: the loop count, 0 for ever.
inline constexpr std::string_view kLoopApplication = "NETSCAPE2.0";
inline constexpr uint8_t kLoopForever[] = {3, 1, 0, 0};

}  // namespace

// GIF words are little-endian: 720 is 0x02D0 and goes out as D0, 02. The value must lie in 0 to
// 65,535, as higher bits are lost.
void GifWriter::Word(int value) {
  Byte(static_cast<uint8_t>(value & 0xFF));
  Byte(static_cast<uint8_t>(value >> 8));
}

void GifWriter::Colours(const Palette& palette) {
  for (const formats::Rgb8& c : palette) {
    Byte(c.r);
    Byte(c.g);
    Byte(c.b);
  }
}

// The buffer is emptied but keeps its capacity for the next frame.
void GifWriter::Flush() {
  sink_(buffer_);
  buffer_.clear();
}

void GifWriter::Start(int width, int height, const Palette& global) {
  global_ = global;
  buffer_.insert(buffer_.end(), kSignature.begin(), kSignature.end());
  Word(width);
  Word(height);
  Byte(kGlobalTable);
  Byte(0);  // background colour
  Byte(0);  // pixel aspect ratio: not given
  Colours(global);
  Byte(kExtension);
  Byte(kApplicationLabel);
  Byte(static_cast<uint8_t>(kLoopApplication.size()));
  buffer_.insert(buffer_.end(), kLoopApplication.begin(), kLoopApplication.end());
  buffer_.insert(buffer_.end(), std::begin(kLoopForever), std::end(kLoopForever));
  Byte(kBlockEnd);
  Flush();
}

void GifWriter::Frame(std::span<const uint8_t> canvas, int stride, Rect rect, uint16_t delay,
                      const Palette& colours) {
  Byte(kExtension);
  Byte(kGraphicControlLabel);
  // The length of the block's body: one packed byte, two of delay and the transparent index.
  Byte(4);
  Byte(kLeaveInPlace);
  Word(delay);
  Byte(kNoTransparentIndex);
  Byte(kBlockEnd);

  Byte(kImageSeparator);
  Word(rect.left);
  Word(rect.top);
  Word(rect.width);
  Word(rect.height);
  // A frame without its own table is read with the global one, which saves 768 bytes.
  const bool local = colours != global_;
  Byte(local ? kLocalTable : 0);
  if (local) Colours(colours);

  lzw_.Begin();
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    // The code string runs on from one row to the next; `stride` steps over the canvas pixels
    // outside the rectangle.
    lzw_.Add(canvas.subspan(static_cast<size_t>(y) * stride + rect.left, rect.width));
  }
  // A view into lzw_'s own storage, valid until the next Begin, so it is copied out before this
  // frame ends.
  std::span<const uint8_t> code = lzw_.Finish();
  Byte(GifLzw::kMinimumCodeSize);
  // A sub-block's length is a single byte, so 600 code bytes go out as 255, 255 and 90. The zero
  // length after the loop marks the end.
  for (size_t at = 0; at < code.size(); at += kMaxSubBlock) {
    const size_t length = std::min(kMaxSubBlock, code.size() - at);
    Byte(static_cast<uint8_t>(length));
    buffer_.insert(buffer_.end(), code.begin() + static_cast<std::ptrdiff_t>(at),
                   code.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  Byte(kBlockEnd);
  Flush();
}

void GifWriter::Finish() {
  Byte(kTrailer);
  Flush();
}

}  // namespace kn::frontend
