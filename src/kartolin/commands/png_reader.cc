#include "kartolin/commands/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/out_of_memory.h"
#include "kartolin/clip/clip.h"
#include "kartolin/clip/error.h"
#include "png/png_allocation.h"

namespace kn::kartolin {
namespace {

inline constexpr size_t kSignatureSize = 8;
inline constexpr int kRgbaChannels = 4;

// What libpng's callbacks share. libpng reports errors by calling
// OnError, which jumps back to the setjmp in DecodePng; nothing with a
// destructor lives in the frames that jump skips.
struct ReadState {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  char message[160] = "";
  bool out_of_memory = false;
};

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t count) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (count > state->bytes.size() - state->position) png_error(png, "the file ends too early");
  std::memcpy(out, state->bytes.data() + state->position, count);
  state->position += count;
}

// Runs libpng from the signature to IEND into `rgba`, every colour type and
// depth brought to 8-bit RGBA (a tRNS chunk becomes the alpha channel),
// interlaced or not. False after a libpng error, whose text is then in the
// state.
bool DecodePng(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height,
               std::vector<uint8_t>& rgba, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxSourceSide, kMaxSourceSide);
  png_read_info(png, info);

  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, kOpaque, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != kRgbaChannels ||
      png_get_rowbytes(png, info) != size_t{width} * kRgbaChannels) {
    png_error(png, "unexpected layout after conversion to RGBA");
  }
  if (int64_t{width} * height > kMaxSourcePixels) png_error(png, "image too large");

  rgba.resize(size_t{width} * height * kRgbaChannels);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = rgba.data() + size_t{y} * width * kRgbaChannels;
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

// Every chunk up to IEND must lie within the file. libpng allocates a
// chunk's declared length before it reads the chunk, so a damaged length
// in a file of a hundred bytes would otherwise ask for up to 2 GiB.
void CheckChunkLengths(std::span<const uint8_t> bytes) {
  constexpr size_t kLengthSize = 4;
  constexpr size_t kChunkHeaderSize = kLengthSize + 4;  // length, type
  constexpr size_t kCrcSize = 4;
  size_t at = kSignatureSize;
  while (at + kChunkHeaderSize <= bytes.size()) {
    const uint32_t length = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
                            uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    std::string type;
    for (size_t i = kLengthSize; i < kChunkHeaderSize; ++i) {
      const auto c = static_cast<char>(bytes[at + i]);
      type += (c >= 0x21 && c <= 0x7E) ? c : '?';
    }
    const size_t room = bytes.size() - at - kChunkHeaderSize;
    if (length > room) {
      throw FormatError("damaged PNG: chunk " + type + " claims " + std::to_string(length) +
                        " bytes, but the file holds only " + std::to_string(room) + " more");
    }
    if (type == "IEND") return;
    at += kChunkHeaderSize + length + kCrcSize;
  }
}

}  // namespace

bool LooksLikePng(std::span<const uint8_t> bytes) {
  return bytes.size() >= kSignatureSize && png_sig_cmp(bytes.data(), 0, kSignatureSize) == 0;
}

RgbImage ReadPng(std::span<const uint8_t> bytes) {
  if (!LooksLikePng(bytes)) throw FormatError("not a PNG file (no PNG signature)");
  CheckChunkLengths(bytes);
  ReadState state{bytes};
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning,
                                             &state.out_of_memory, png::PngAllocate, png::PngFree);
  if (png == nullptr) files::ThrowOutOfMemory();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    files::ThrowOutOfMemory();
  }
  png_set_read_fn(png, &state, OnRead);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  bool ok = false;
  try {
    ok = DecodePng(png, info, width, height, rgba, rows);
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (state.out_of_memory) files::ThrowOutOfMemory();
  if (!ok) throw FormatError(std::string("damaged PNG: ") + state.message);
  return FromRgba(static_cast<int>(width), static_cast<int>(height), rgba);
}

}  // namespace kn::kartolin
