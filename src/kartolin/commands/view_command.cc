#include <string>

#include "files/output_file.h"
#include "files/printable.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/figures.h"
#include "kartolin/commands/commands.h"
#include "kartolin/commands/file_io.h"
#include "kartolin/commands/output_name.h"
#include "kartolin/commands/png_writer.h"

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

void RunView(const ViewOptions& options, std::ostream& out, std::ostream& err) {
  if (options.scale < kMinViewScale || options.scale > kMaxViewScale) {
    throw ClipError("--scale must be " + std::to_string(kMinViewScale) + " to " +
                    std::to_string(kMaxViewScale));
  }
  CheckNotTheInput(options.picture, options.output);
  BsavePicture picture;
  try {
    picture = ReadBsavePicture(ReadPictureFile(options.picture));
  } catch (const FormatError& e) {
    throw FormatError(files::Printable(options.picture) + ": " + e.what());
  }
  const IndexedImage scaled = Scale(picture.image, options.scale);
  const std::vector<uint8_t> png = EncodePagePng(scaled);
  const files::OutputFile::Way way = files::WriteWholeFile(options.output, png);
  // Written to standard output, the picture leaves it no room for words.
  std::ostream& say = way == files::OutputFile::Way::kStream ? err : out;
  say << "wrote " << files::Printable(options.output) << ": "
      << PixelSize(scaled.width, scaled.height) << " pixels, " << Thousands(png.size())
      << " bytes\n";
  WarnOfExtension(options.output, way, ".png", "view writes a PNG picture", err);
}

}  // namespace kn::kartolin
