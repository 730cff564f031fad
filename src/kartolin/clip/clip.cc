#include "kartolin/clip/clip.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "formats/picture_format.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/figures.h"
#include "kartolin/clip/page_colours.h"
#include "kartolin/clip/slot_check.h"

namespace kn::kartolin {
namespace {

inline constexpr int kRgbaChannels = 4;

// No array holds a picture larger than the largest capacity, and none is
// put where more than the page fits.
void CheckUsable(const Rect& rect) {
  const std::string size = std::to_string(rect.width) + "x" + std::to_string(rect.height);
  if (rect.width > formats::kPageWidth || rect.height > formats::kPageHeight) {
    throw ClipError("a " + size + " picture is larger than the 640x480 page");
  }
  const int64_t record = formats::ImageRecordSize(rect.width, rect.height);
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
ClipMessage FitMessage(const formats::PictureSlot& slot, const std::vector<uint8_t>& file) {
  const SlotVerdict verdict = CheckPictureFile(file, slot);
  if (!verdict.ok) {
    return {true, "the page cannot use this as " + std::string(slot.file) + ": " + verdict.reason};
  }
  return {false, std::string(slot.file) + " fits its array (" +
                     Thousands(static_cast<uint64_t>(verdict.length)) + " of " +
                     Thousands(static_cast<uint64_t>(slot.capacity_bytes())) +
                     " bytes) and its place on the page at " + std::to_string(slot.put_x) + "," +
                     std::to_string(slot.put_y)};
}

}  // namespace

ClipResult ClipPicture(const RgbImage& image, const ClipRequest& request) {
  const Rect rect = request.rect.value_or(Rect{0, 0, image.width, image.height});
  CheckRectInside(rect, image.width, image.height);
  CheckUsable(rect);
  PageColours colours;
  try {
    colours =
        ToPageColours(image, rect, request.nearest ? ColourMatch::kNearest : ColourMatch::kExact);
  } catch (const ClipError& e) {
    throw ClipError(request.source + ": " + e.what());
  }
  // A file named for one of the arrays records that array's offset, as if
  // saved from it.
  const std::optional<formats::PictureSlot> slot =
      FindSlot(std::filesystem::path(request.output).filename().string());
  const uint16_t offset = slot ? slot->offset : 0;
  ClipResult result{WriteBsavePicture(colours.image, kStoredSegment, offset), {}};

  if (request.nearest) result.messages.push_back({false, NearestReport(colours)});
  result.messages.push_back(
      {false, "wrote " + request.output + ": " +
                  PixelSize(colours.image.width, colours.image.height) + " pixels, " +
                  Thousands(result.file.size() - formats::kBsaveHeaderSize) + " bytes"});
  if (slot) result.messages.push_back(FitMessage(*slot, result.file));
  return result;
}

RgbImage FromRgba(int width, int height, std::span<const uint8_t> rgba) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width < 1 || height < 1) throw FormatError("a " + size + " image has no pixels");
  if (width > kMaxSourceSide || height > kMaxSourceSide ||
      int64_t{width} * height > kMaxSourcePixels) {
    throw FormatError("a " + size + " image is larger than the utility reads");
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (rgba.size() < pixels * kRgbaChannels) {
    throw FormatError("a " + size + " image needs " + std::to_string(pixels * kRgbaChannels) +
                      " bytes of RGBA, not " + std::to_string(rgba.size()));
  }
  RgbImage image(width, height);
  for (size_t i = 0; i < pixels; ++i) {
    for (size_t channel = 0; channel < 3; ++channel) {
      image.rgb[i * 3 + channel] = rgba[i * kRgbaChannels + channel];
    }
  }
  return image;
}

}  // namespace kn::kartolin
