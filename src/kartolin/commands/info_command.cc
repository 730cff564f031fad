/*
 * Prints the header and record fields of a picture file, then the arrays that can take it. The
 * file is decoded before anything is printed, so a damaged one gives an error and no partial
 * listing.
 */
#include <cstdio>
#include <string>

#include "files/printable.h"
#include "formats/picture_format.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/slot_check.h"
#include "kartolin/commands/commands.h"
#include "kartolin/commands/file_io.h"

namespace kn::kartolin {
namespace {

// `digits` is a minimum, filled with zeros: 1Ah with 4 digits gives "001Ah", and a longer value is
// not cut.
std::string Hex(unsigned v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, v);
  return text;
}

}  // namespace

void RunInfo(const std::filesystem::path& path, std::ostream& out) {
  const std::vector<uint8_t> file = ReadPictureFile(path);
  BsavePicture picture;
  try {
    picture = ReadBsavePicture(file);
  } catch (const FormatError& e) {
    // The path is added here because the decoder sees only bytes.
    throw FormatError(files::Printable(path) + ": " + e.what());
  }
  const BsaveHeader& h = picture.header;
  out << "identifier:     " << Hex(h.identifier, 2) << "\n"
      << "stored segment: " << Hex(h.segment, 4) << "\n"
      << "stored offset:  " << Hex(h.offset, 4) << "\n"
      << "length:         " << h.length << " bytes\n"
      << "width:          " << picture.image.width << "\n"
      << "height:         " << picture.image.height << "\n"
      << "record size:    " << picture.record_size << " bytes\n";
  std::string fits;
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    // Runs the full check for each array, as the check command does, so both agree on what fits.
    // The reason for a misfit is dropped, since not fitting an array is no error here.
    if (!CheckPictureFile(file, slot).ok) continue;
    if (!fits.empty()) fits += ", ";
    fits += std::string(slot.file) + " (" + std::to_string(slot.capacity_bytes()) + " bytes, at " +
            std::to_string(slot.put_x) + "," + std::to_string(slot.put_y) + ")";
  }
  out << "fits:           " << (fits.empty() ? "none of the six arrays" : fits) << "\n";
}

}  // namespace kn::kartolin
