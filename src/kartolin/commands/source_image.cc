#include "kartolin/commands/source_image.h"

#include "kartolin/clip/error.h"
#include "kartolin/commands/pcx_reader.h"
#include "kartolin/commands/png_reader.h"

namespace kn::kartolin {

RgbImage ReadSourceImage(std::span<const uint8_t> bytes) {
  if (LooksLikePng(bytes)) return ReadPng(bytes);
  if (LooksLikePcx(bytes)) return ReadPcx(bytes);
  throw FormatError("neither a PNG nor a PCX file");
}

}  // namespace kn::kartolin
