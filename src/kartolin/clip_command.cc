#include <cmath>
#include <cstdio>
#include <string>

#include "files/output_file.h"
#include "files/printable.h"
#include "kartolin/bsave_picture.h"
#include "kartolin/commands.h"
#include "kartolin/error.h"
#include "kartolin/figures.h"
#include "kartolin/file_io.h"
#include "kartolin/output_name.h"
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

std::string Pixels(int64_t count) {
  return Thousands(static_cast<uint64_t>(count)) + (count == 1 ? " pixel" : " pixels");
}

// What --nearest did: how many pixels and how far the farthest moved.
std::string NearestReport(const PageColours& colours) {
  if (colours.changed_pixels == 0) return "--nearest: every pixel was a page colour already";
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.1f",
                std::sqrt(static_cast<double>(colours.largest_distance_squared)));
  return "--nearest changed " + Pixels(colours.changed_pixels) +
         " to the nearest page colour; the largest colour distance was " + distance +
         " (RGB, 0 to 255 a channel)";
}

// Whether the page can use the file under the name it was given: its array
// holds it and it fits the page at the array's place.
void ReportFit(const pictures::PictureSlot& slot, const std::vector<uint8_t>& file,
               std::ostream& out, std::ostream& err) {
  const SlotVerdict verdict = CheckPictureFile(file, slot);
  if (!verdict.ok) {
    err << kProgramName << ": warning: the page cannot use this as " << slot.file << ": "
        << verdict.reason << "\n";
    return;
  }
  out << slot.file << " fits its array (" << Thousands(static_cast<uint64_t>(verdict.length))
      << " of " << Thousands(static_cast<uint64_t>(slot.capacity_bytes()))
      << " bytes) and its place on the page at " << slot.put_x << "," << slot.put_y << "\n";
}

}  // namespace

void RunClip(const ClipOptions& options, std::ostream& out, std::ostream& err) {
  const std::string source = files::Printable(options.image);
  CheckNotTheInput(options.image, options.output);
  RgbImage image;
  try {
    image = ReadSourceImage(ReadSourceFile(options.image));
  } catch (const FormatError& e) {
    throw FormatError(source + ": " + e.what());
  }
  const Rect rect = options.rect.value_or(Rect{0, 0, image.width, image.height});
  CheckRectInside(rect, image.width, image.height);
  CheckUsable(rect);
  PageColours colours;
  try {
    colours =
        ToPageColours(image, rect, options.nearest ? ColourMatch::kNearest : ColourMatch::kExact);
  } catch (const ClipError& e) {
    throw ClipError(source + ": " + e.what());
  }
  // A file named for one of the arrays records that array's offset, as if
  // saved from it.
  const std::optional<pictures::PictureSlot> slot = FindSlot(options.output.filename().string());
  const uint16_t offset = slot ? slot->offset : 0;
  const std::vector<uint8_t> file = WriteBsavePicture(colours.image, kStoredSegment, offset);
  const files::OutputFile::Way way = files::WriteWholeFile(options.output, file);

  // Written to standard output, the picture leaves it no room for words.
  std::ostream& say = way == files::OutputFile::Way::kStream ? err : out;
  if (options.nearest) say << NearestReport(colours) << "\n";
  say << "wrote " << files::Printable(options.output) << ": "
      << PixelSize(colours.image.width, colours.image.height) << " pixels, "
      << Thousands(file.size() - pictures::kBsaveHeaderSize) << " bytes\n";
  if (slot) ReportFit(*slot, file, say, err);
  WarnOfExtension(options.output, way, ".BAX", "clip writes a BSAVE picture for the page", err);
}

}  // namespace kn::kartolin
