#include "png/palette_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "files/out_of_memory.h"
#include "png/png_allocation.h"

namespace kn::png {
namespace {

inline constexpr int kPaletteBits = 4;
inline constexpr int kPixelsPerByte = 8 / kPaletteBits;

// What libpng's callbacks need: where the bytes go, its last error, and
// whether that was memory running out.
struct Encoding {
  std::vector<uint8_t>* out;
  char error[128];
  bool out_of_memory = false;
};

void OnError(png_structp png, png_const_charp message) {
  auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
  std::snprintf(encoding->error, sizeof encoding->error, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void OnWrite(png_structp png, png_bytep data, size_t length) {
  auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
  try {
    encoding->out->insert(encoding->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    encoding->out_of_memory = true;
    png_error(png, "out of memory");
  }
}

void OnFlush(png_structp /*png*/) {}

// Two colour numbers a byte, the left pixel in the high half.
void PackRow(const uint8_t* pixels, int width, uint8_t* row) {
  for (int x = 0; x + 1 < width; x += kPixelsPerByte) {
    *row++ = static_cast<uint8_t>(pixels[x] << kPaletteBits | pixels[x + 1]);
  }
  if (width % kPixelsPerByte != 0) *row = static_cast<uint8_t>(pixels[width - 1] << kPaletteBits);
}

// libpng reports errors by a long jump back here; nothing between the
// setjmp and the jump has a destructor to skip.
bool EncodeInto(png_structp png, png_infop info, const PalettePicture& picture, int level,
                uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), kPaletteBits, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (size_t i = 0; i < 16; ++i) {
    colours[i] = {picture.colours[i].r, picture.colours[i].g, picture.colours[i].b};
  }
  png_set_PLTE(png, info, colours, 16);
  // Filters rarely help packed palette rows; each row goes in as it is.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    PackRow(&picture.pixels[static_cast<size_t>(y) * picture.width], picture.width, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePalettePng(const PalettePicture& picture, int level) {
  size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() < count) {
    throw std::invalid_argument("PNG picture smaller than its size");
  }
  for (size_t i = 0; i < count; ++i) {
    if (picture.pixels[i] > 15) throw std::invalid_argument("colour number above 15");
  }
  std::vector<uint8_t> out;
  std::vector<uint8_t> row((static_cast<size_t>(picture.width) + 1) / kPixelsPerByte);
  Encoding encoding{&out, ""};
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &encoding, OnError, OnWarning,
                                              &encoding.out_of_memory, PngAllocate, PngFree);
  if (png == nullptr) files::ThrowOutOfMemory();
  png_infop info = png_create_info_struct(png);
  // libpng's only reason to give no info struct is memory.
  if (info == nullptr) encoding.out_of_memory = true;
  bool ok = info != nullptr;
  if (ok) {
    png_set_write_fn(png, &encoding, OnWrite, OnFlush);
    ok = EncodeInto(png, info, picture, level, row.data());
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  if (encoding.out_of_memory) files::ThrowOutOfMemory();
  if (!ok) throw PngError(encoding.error);
  return out;
}

}  // namespace kn::png
