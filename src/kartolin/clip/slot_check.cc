/*
 * Judges whether the bytes of a picture file suit one array of the page, and looks arrays up by
 * file name or by size. CheckPictureFile goes from the header fields to the decoded image, and the
 * first rule broken becomes the reason in the verdict. Format problems are returned, not thrown,
 * so a caller can go on to the next array or file.
 */
#include "kartolin/clip/slot_check.h"

#include <algorithm>
#include <cstdio>

#include "formats/dos_name.h"
#include "kartolin/clip/bsave_picture.h"
#include "kartolin/clip/error.h"

namespace kn::kartolin {
namespace {

namespace pf = formats;

// Only the low byte is printed, so 1FDh would show as "FDh".
std::string Hex2(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", v & 0xFFu);
  return text;
}

SlotVerdict Fail(std::string reason) {
  return {false, std::move(reason)};
}

}  // namespace

// The slot is returned as a copy; nullopt means the name belongs to none of the arrays.
std::optional<pf::PictureSlot> FindSlot(std::string_view name) {
  for (const pf::PictureSlot& slot : pf::kPictureSlots) {
    if (formats::SameDosName(slot.file, name)) return slot;
  }
  return std::nullopt;
}

int LargestCapacity() {
  int largest = 0;
  for (const pf::PictureSlot& slot : pf::kPictureSlots) {
    largest = std::max(largest, slot.capacity_bytes());
  }
  return largest;
}

SlotVerdict CheckPictureFile(std::span<const uint8_t> file, const pf::PictureSlot& slot) {
  // This comes first because the header is read next, and because the subtraction of the header
  // size further down would wrap around on a shorter file.
  if (file.size() < static_cast<size_t>(pf::kBsaveHeaderSize)) {
    return Fail("truncated: " + std::to_string(file.size()) +
                " bytes, shorter than the 7-byte header");
  }
  const BsaveHeader header = ReadBsaveHeader(file);
  if (header.identifier != pf::kBsaveIdentifier) {
    return Fail("identifier " + Hex2(header.identifier) + ", not FDh");
  }
  const int capacity = slot.capacity_bytes();
  if (header.length > capacity) {
    return Fail("length " + std::to_string(header.length) + " bytes exceeds the array's " +
                std::to_string(capacity));
  }
  // Bytes after the header. More than the header's length is not rejected at this step, only
  // fewer.
  const size_t available = file.size() - pf::kBsaveHeaderSize;
  if (available < header.length) {
    return Fail("truncated: " + std::to_string(available) + " of " + std::to_string(header.length) +
                " data bytes");
  }
  BsavePicture picture;
  // A bad image record becomes a failed verdict like the others; exceptions of other types still
  // reach the caller.
  try {
    picture = ReadBsavePicture(file);
  } catch (const FormatError& e) {
    return Fail(e.what());
  }
  const int width = picture.image.width;
  const int height = picture.image.height;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // Room from the put position to the page's right edge: on a 640-pixel page, put_x 600 leaves 40,
  // so a width of 40 passes and 41 fails.
  const int room_x = pf::kPageWidth - slot.put_x;
  const int room_y = pf::kPageHeight - slot.put_y;
  const std::string at = std::to_string(slot.put_x) + "," + std::to_string(slot.put_y);
  if (width > room_x) {
    return Fail(size + " is too wide for the page at " + at + " (at most " +
                std::to_string(room_x) + " pixels)");
  }
  if (height > room_y) {
    return Fail(size + " is too high for the page at " + at + " (at most " +
                std::to_string(room_y) + " pixels)");
  }
  return {true, "", width, height, header.length};
}

}  // namespace kn::kartolin
