// libpng's allocations (zlib's too, which libpng hands its own) for the
// programs' PNG readers and writers, so that memory running out is told
// from a damaged or unwritable picture: a failure sets the flag that the
// caller gave libpng as its memory pointer, and after libpng's error the
// caller throws std::bad_alloc (files::ThrowOutOfMemory).
#pragma once

#include <png.h>

#include <cstdlib>

namespace kn::png {

// For png_create_read_struct_2 and png_create_write_struct_2, whose
// mem_ptr is a bool* that becomes true when an allocation fails.
inline png_voidp PngAllocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) *static_cast<bool*>(png_get_mem_ptr(png)) = true;
  return memory;
}

inline void PngFree(png_structp /*png*/, png_voidp memory) {
  std::free(memory);
}

}  // namespace kn::png
