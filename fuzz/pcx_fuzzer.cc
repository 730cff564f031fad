// The PC Paintbrush reader, and the source reader that tells PNG from PCX.
#include <cstddef>
#include <cstdint>
#include <span>

#include "kartolin/commands/pcx_reader.h"
#include "kartolin/commands/source_image.h"
#include "source_image_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  kn::fuzz::CheckReader(kn::kartolin::ReadPcx, bytes);
  kn::fuzz::CheckReader(kn::kartolin::ReadSourceImage, bytes);
  return 0;
}
