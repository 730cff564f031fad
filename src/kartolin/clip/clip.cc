#include "kartolin/clip/clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "formats/picture_format.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/figures.h"
#include "kartolin/clip/slot_check.h"

namespace kn::kartolin {
namespace {

inline constexpr int kRgbaChannels = 4;

// The largest part of `rect`, from its top left corner, at most
// `max_width` x `max_height`, whose record takes at most `capacity` bytes:
// as wide as it may be, and as many rows as the bytes then allow.
std::optional<Rect> FittingRect(const Rect& rect, int max_width, int max_height, int64_t capacity) {
  Rect fit = rect;
  fit.width = std::min(rect.width, max_width);
  const int64_t row_bytes = int64_t{formats::kPlaneCount} * formats::PlaneRowBytes(fit.width);
  const int64_t rows = (capacity - formats::kImageRecordHeaderSize) / row_bytes;
  fit.height = static_cast<int>(std::min<int64_t>({rect.height, max_height, rows}));
  if (fit.width < 1 || fit.height < 1) return std::nullopt;
  return fit;
}

std::string Count(int64_t count, const std::string& one, const std::string& many) {
  return Thousands(static_cast<uint64_t>(count)) + " " + (count == 1 ? one : many);
}

// By how much a picture of `rect` is too large for `array`, of `capacity`
// bytes, put at x,y on the page, and the --rect that would fit; "" when it
// fits.
std::string TooLarge(const Rect& rect, int put_x, int put_y, int64_t capacity,
                     const std::string& array) {
  const int room_x = formats::kPageWidth - put_x;
  const int room_y = formats::kPageHeight - put_y;
  std::vector<std::string> over;
  const std::string place =
      put_x == 0 && put_y == 0
          ? "the page"
          : "its place on the page at " + std::to_string(put_x) + "," + std::to_string(put_y);
  if (rect.width > room_x) {
    over.push_back(Count(rect.width - room_x, "pixel", "pixels") + " too wide for " + place);
  }
  if (rect.height > room_y) {
    over.push_back(Count(rect.height - room_y, "pixel", "pixels") + " too high for " + place);
  }
  const int64_t record = formats::ImageRecordSize(rect.width, rect.height);
  if (record > capacity) {
    over.push_back(Count(record - capacity, "byte", "bytes") + " too large for " + array +
                   " (its record takes " + Thousands(static_cast<uint64_t>(record)) + " of " +
                   Thousands(static_cast<uint64_t>(capacity)) + ")");
  }
  if (over.empty()) return "";
  std::string text =
      "a " + std::to_string(rect.width) + "x" + std::to_string(rect.height) + " picture is ";
  for (size_t i = 0; i < over.size(); ++i) text += (i == 0 ? "" : ", ") + over[i];
  if (const std::optional<Rect> fit = FittingRect(rect, room_x, room_y, capacity)) {
    text += "; --rect " + FormatRect(*fit) + " would fit";
  }
  return text;
}

// No array holds a picture larger than the largest capacity, and none is
// put where more than the page fits.
void CheckUsable(const Rect& rect) {
  const std::string too_large = TooLarge(rect, 0, 0, LargestCapacity(), "the largest array");
  if (!too_large.empty()) throw ClipError(too_large);
}

std::string Pixels(int64_t count) {
  return Count(count, "pixel", "pixels");
}

// What --nearest or --dither did: how many pixels and how far the farthest
// moved.
std::string MatchReport(const PageColours& colours, ColourMatch match) {
  const std::string option = match == ColourMatch::kDither ? "--dither" : "--nearest";
  if (colours.changed_pixels == 0) return option + ": every pixel was a page colour already";
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.1f",
                std::sqrt(static_cast<double>(colours.largest_distance_squared)));
  const std::string how = match == ColourMatch::kDither
                              ? " to page colours, spreading the difference to their neighbours"
                              : " to the nearest page colour";
  return option + " changed " + Pixels(colours.changed_pixels) + how +
         "; the largest colour distance was " + distance + " (RGB, 0 to 255 a channel)";
}

// What became of the transparent pixels.
std::string TransparencyReport(const PageColours& colours, uint8_t background) {
  return Thousands(static_cast<uint64_t>(colours.transparent_pixels)) +
         (colours.transparent_pixels == 1 ? " pixel was" : " pixels were") +
         " transparent, wholly or partly: page colour " + std::to_string(background) +
         " shows beneath" + (background == 0 ? " (black; --background names another)" : "");
}

// Whether the page can use the file under the name it was given: its array
// holds it and it fits the page at the array's place.
ClipMessage FitMessage(const formats::PictureSlot& slot, const Rect& rect,
                       const std::vector<uint8_t>& file) {
  const SlotVerdict verdict = CheckPictureFile(file, slot);
  if (!verdict.ok) {
    const std::string too_large =
        TooLarge(rect, slot.put_x, slot.put_y, slot.capacity_bytes(), "its array");
    return {true, "the page cannot use this as " + std::string(slot.file) + ": " +
                      (too_large.empty() ? verdict.reason : too_large)};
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
    colours = ToPageColours(image, rect, request.colours);
  } catch (const ClipError& e) {
    throw ClipError(request.source + ": " + e.what());
  }
  // A file named for one of the arrays records that array's offset, as if
  // saved from it.
  const std::optional<formats::PictureSlot> slot =
      FindSlot(std::filesystem::path(request.output).filename().string());
  const uint16_t offset = slot ? slot->offset : 0;
  ClipResult result{WriteBsavePicture(colours.image, kStoredSegment, offset), {}};

  std::vector<ClipMessage>& say = result.messages;
  if (request.colours.match != ColourMatch::kExact) {
    say.push_back({false, MatchReport(colours, request.colours.match)});
  }
  if (colours.transparent_pixels != 0) {
    say.push_back({false, TransparencyReport(colours, request.colours.background)});
  }
  say.push_back({false, "wrote " + request.output + ": " +
                            PixelSize(colours.image.width, colours.image.height) + " pixels, " +
                            Thousands(result.file.size() - formats::kBsaveHeaderSize) + " bytes"});
  if (slot) say.push_back(FitMessage(*slot, rect, result.file));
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
  // The opacity is kept only where some pixel is not opaque.
  RgbImage image(width, height);
  bool opaque = true;
  image.alpha.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* pixel = &rgba[i * kRgbaChannels];
    std::copy(pixel, pixel + 3, &image.rgb[i * 3]);
    image.alpha[i] = pixel[3];
    opaque = opaque && pixel[3] == kOpaque;
  }
  if (opaque) image.alpha.clear();
  return image;
}

}  // namespace kn::kartolin
