// kartolin's BSAVE reader: a whole .BAX file, identifier FDh, all L data
// bytes present and a record within them; otherwise a one-line FormatError.
// A picture read is written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/picture_format.h"
#include "fuzz_check.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/clip/error.h"

namespace kn::fuzz {
namespace {

void CheckPicture(std::span<const uint8_t> file, const kartolin::BsavePicture& picture) {
  const kartolin::IndexedImage& image = picture.image;
  Require(picture.header.identifier == formats::kBsaveIdentifier, "only FDh files are read");
  Require(file.size() - formats::kBsaveHeaderSize >= picture.header.length,
          "all L data bytes are there");
  Require(image.width >= 1 && image.height >= 1, "a picture is at least 1 x 1");
  Require(picture.record_size == formats::ImageRecordSize(image.width, image.height) &&
              picture.record_size <= picture.header.length,
          "the record lies within the data bytes");
  Require(image.pixels.size() == static_cast<size_t>(image.width) * image.height,
          "a picture holds one index a pixel");
  for (uint8_t pixel : image.pixels) Require(pixel < 16, "a pixel is a page colour index");

  const std::vector<uint8_t> again =
      kartolin::WriteBsavePicture(image, picture.header.segment, picture.header.offset);
  const kartolin::BsavePicture reread = kartolin::ReadBsavePicture(again);
  Require(reread.image == image, "a picture written back reads the same");
  Require(reread.header.length == picture.record_size, "written back, L is the record's size");
}

}  // namespace
}  // namespace kn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  kn::kartolin::BsavePicture picture;
  try {
    picture = kn::kartolin::ReadBsavePicture(file);
  } catch (const kn::kartolin::FormatError& error) {
    kn::fuzz::Require(kn::fuzz::IsOneLineMessage(error.what()),
                      "a damaged file is reported in one line");
    return 0;
  }
  kn::fuzz::CheckPicture(file, picture);
  return 0;
}
