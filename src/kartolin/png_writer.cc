#include "kartolin/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <string>

#include "files/out_of_memory.h"
#include "files/png_allocation.h"
#include "kartolin/error.h"
#include "kartolin/page_palette.h"

namespace kn::kartolin {
namespace {

inline constexpr int kBitDepth = 4;

// See png_reader.cc: errors jump back to EncodePng; the callbacks hold no
// objects with destructors.
struct WriteState {
  std::vector<uint8_t>* out = nullptr;
  char message[160] = "";
  bool out_of_memory = false;
};

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, size_t count) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    state->out->insert(state->out->end(), data, data + count);
  } catch (...) {
    grown = false;
  }
  if (!grown) {
    state->out_of_memory = true;
    png_error(png, "out of memory");
  }
}

void OnFlush(png_structp) {}

bool EncodeRows(png_structp png, png_infop info, const IndexedImage& image,
                std::vector<png_bytep>& rows, png_color* palette) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), kBitDepth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, kPageColours);
  png_write_info(png, info);
  png_set_packing(png);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePagePng(const IndexedImage& image) {
  std::vector<uint8_t> out;
  WriteState state{&out};
  png_color palette[kPageColours];
  for (int i = 0; i < kPageColours; ++i) {
    palette[i] = {kPagePalette[i].r, kPagePalette[i].g, kPagePalette[i].b};
  }
  // png_write_image takes non-const rows; libpng only reads them.
  std::vector<uint8_t> pixels = image.pixels;
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[y] = pixels.data() + size_t(y) * image.width;

  png_structp png =
      png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning,
                                &state.out_of_memory, files::PngAllocate, files::PngFree);
  if (png == nullptr) files::ThrowOutOfMemory();
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    files::ThrowOutOfMemory();
  }
  png_set_write_fn(png, &state, OnWrite, OnFlush);
  const bool ok = EncodeRows(png, info, image, rows, palette);
  png_destroy_write_struct(&png, &info);
  if (state.out_of_memory) files::ThrowOutOfMemory();
  if (!ok) throw FormatError(std::string("cannot encode PNG: ") + state.message);
  return out;
}

}  // namespace kn::kartolin
