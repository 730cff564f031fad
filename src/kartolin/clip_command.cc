#include <string>

#include "kartolin/bsave_picture.h"
#include "kartolin/commands.h"
#include "kartolin/error.h"
#include "kartolin/file_io.h"
#include "kartolin/page_palette.h"
#include "kartolin/slot_check.h"
#include "kartolin/source_image.h"
#include "pictures/picture_format.h"

namespace kn::kartolin {
namespace {

// No array holds a picture larger than the largest capacity, and none is
// put where more than the page fits.
void CheckUsable(const Rect& rect) {
  const std::string size = std::to_string(rect.width) + "x" + std::to_string(rect.height);
  if (rect.width > pictures::kPageWidth || rect.height > pictures::kPageHeight) {
    throw ClipError("a " + size + " picture is larger than the 640x480 page");
  }
  const int64_t record = pictures::ImageRecordSize(rect.width, rect.height);
  if (record > LargestCapacity()) {
    throw ClipError("a " + size + " picture needs a record of " + std::to_string(record) +
                    " bytes, more than the largest picture array holds (" +
                    std::to_string(LargestCapacity()) + ")");
  }
}

}  // namespace

void RunClip(const ClipOptions& options) {
  const std::string source = options.image.string();
  RgbImage image;
  try {
    image = ReadSourceImage(ReadFileBytes(options.image));
  } catch (const FormatError& e) {
    throw FormatError(source + ": " + e.what());
  }
  const Rect rect = options.rect.value_or(Rect{0, 0, image.width, image.height});
  CheckRectInside(rect, image.width, image.height);
  CheckUsable(rect);
  IndexedImage picture;
  try {
    picture =
        ToPageColours(image, rect, options.nearest ? ColourMatch::kNearest : ColourMatch::kExact);
  } catch (const ClipError& e) {
    throw ClipError(source + ": " + e.what());
  }
  // A file named for one of the arrays records that array's offset, as if
  // saved from it.
  const std::optional<pictures::PictureSlot> slot = FindSlot(options.output.filename().string());
  const uint16_t offset = slot ? slot->offset : 0;
  WriteFileBytes(options.output, WriteBsavePicture(picture, kStoredSegment, offset));
}

}  // namespace kn::kartolin
