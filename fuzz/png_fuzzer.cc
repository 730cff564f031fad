// The PNG reader. libpng refuses a chunk whose CRC is wrong, which would
// stop almost every mutation at the first chunk; the mutator below puts the
// CRCs right after each mutation, so that the fuzzer reaches the decoding.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "kartolin/commands/png_reader.h"
#include "kartolin/commands/source_image.h"
#include "source_image_check.h"

namespace {

inline constexpr size_t kSignatureSize = 8;
inline constexpr size_t kLengthSize = 4;
inline constexpr size_t kTypeSize = 4;
inline constexpr size_t kCrcSize = 4;

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutBigEndian(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Each whole chunk gets the CRC of its type and data.
void FixChunkCrcs(uint8_t* data, size_t size) {
  size_t at = kSignatureSize;
  while (at + kLengthSize + kTypeSize + kCrcSize <= size) {
    const uint32_t length = BigEndian(data + at);
    if (length > size - at - kLengthSize - kTypeSize - kCrcSize) return;
    const uint8_t* type = data + at + kLengthSize;
    const uLong crc = crc32(crc32(0, nullptr, 0), type, static_cast<uInt>(kTypeSize + length));
    PutBigEndian(data + at + kLengthSize + kTypeSize + length, static_cast<uint32_t>(crc));
    at += kLengthSize + kTypeSize + length + kCrcSize;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int /*seed*/) {
  size = LLVMFuzzerMutate(data, size, max_size);
  FixChunkCrcs(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  kn::fuzz::CheckReader(kn::kartolin::ReadPng, bytes);
  kn::fuzz::CheckReader(kn::kartolin::ReadSourceImage, bytes);
  return 0;
}
