// The six static word arrays of the program's data segment that hold the
// loaded pictures.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "formats/picture_format.h"
#include "hardware/address.h"

namespace kn::pictures {

// The program's data segment: a real 64 KiB segment of the machine's memory.
inline constexpr uint16_t kDataSegment = 0x2000;

// One picture array: where it starts and how many bytes it holds.
struct PictureArray {
  uint16_t segment;
  uint16_t offset;
  uint16_t capacity_bytes;
  constexpr hardware::FarPtr address() const { return {segment, offset}; }
};

constexpr PictureArray ArrayOf(const formats::PictureSlot& slot) {
  return {kDataSegment, slot.offset, static_cast<uint16_t>(slot.capacity_bytes())};
}

// The array that starts at `offset` of the data segment, if there is one.
constexpr const formats::PictureSlot* SlotAt(uint16_t offset) {
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    if (slot.offset == offset) return &slot;
  }
  return nullptr;
}

// The array that the file `file` is loaded into.
constexpr const formats::PictureSlot& SlotFor(std::string_view file) {
  for (const formats::PictureSlot& slot : formats::kPictureSlots) {
    if (slot.file == file) return slot;
  }
  throw std::logic_error("no picture array for " + std::string(file));
}

// The arrays by file name.
inline constexpr PictureArray kT1Array = ArrayOf(SlotFor("T1.BAX"));
inline constexpr PictureArray kLogoArray = ArrayOf(SlotFor("LOGO.BAX"));
inline constexpr PictureArray kT2Array = ArrayOf(SlotFor("T2.BAX"));
inline constexpr PictureArray kOwordArray = ArrayOf(SlotFor("OWORD.BAX"));
inline constexpr PictureArray k211Array = ArrayOf(SlotFor("211.BAX"));
inline constexpr PictureArray kGrapeArray = ArrayOf(SlotFor("GRAPE.BAX"));

}  // namespace kn::pictures
