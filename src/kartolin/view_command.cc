#include <string>

#include "kartolin/bsave_picture.h"
#include "kartolin/commands.h"
#include "kartolin/error.h"
#include "kartolin/file_io.h"
#include "kartolin/png_writer.h"

namespace kn::kartolin {
namespace {

IndexedImage Scale(const IndexedImage& image, int scale) {
  IndexedImage out(image.width * scale, image.height * scale);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.Set(x, y, image.At(x / scale, y / scale));
  }
  return out;
}

}  // namespace

void RunView(const ViewOptions& options) {
  if (options.scale < 1 || options.scale > kMaxViewScale) {
    throw ClipError("--scale must be 1 to " + std::to_string(kMaxViewScale));
  }
  BsavePicture picture;
  try {
    picture = ReadBsavePicture(ReadFileBytes(options.picture));
  } catch (const FormatError& e) {
    throw FormatError(options.picture.string() + ": " + e.what());
  }
  WriteFileBytes(options.output, EncodePagePng(Scale(picture.image, options.scale)));
}

}  // namespace kn::kartolin
