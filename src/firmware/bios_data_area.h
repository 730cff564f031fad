// Where the BIOS keeps its variables: the BIOS data area at segment 0040h.
// Each variable is named with its offset and width; BiosDataArea reads and
// writes them as the real bytes in memory, so a program that reads
// 0040:xxxx itself sees what the BIOS wrote.
#pragma once

#include <cstdint>
#include <type_traits>

#include "hardware/address.h"
#include "hardware/memory.h"

namespace kn::firmware {

inline constexpr uint16_t kBdaSegment = 0x0040;

// A variable of the data area: its offset in segment 0040h, and its width
// as the type it holds (uint8_t, uint16_t, or uint32_t with the low word first).
template <typename T>
struct BdaField {
  static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> ||
                std::is_same_v<T, uint32_t>);
  uint16_t offset;
  constexpr uint32_t linear() const { return hardware::Linear(kBdaSegment, offset); }
};

namespace bda {
inline constexpr BdaField<uint16_t> kEquipment{0x10};      // bits 4-5: initial video mode
inline constexpr BdaField<uint8_t> kKeyboardFlags{0x17};   // shift, ctrl, alt, locks
inline constexpr BdaField<uint8_t> kKeyboardFlags2{0x18};  // left ctrl/alt, keys held
inline constexpr BdaField<uint16_t> kKeyboardHead{0x1A};   // offset of the oldest key
inline constexpr BdaField<uint16_t> kKeyboardTail{0x1C};   // offset of the next free slot
// The keyboard buffer: 16 words from kKeyboardBuffer up to kKeyboardBufferEnd,
// 15 of them usable; head and tail hold offsets into it.
inline constexpr uint16_t kKeyboardBuffer = 0x1E;
inline constexpr uint16_t kKeyboardBufferEnd = 0x3E;
inline constexpr BdaField<uint8_t> kVideoMode{0x49};
inline constexpr BdaField<uint16_t> kColumns{0x4A};
inline constexpr BdaField<uint16_t> kPageSize{0x4C};     // bytes
inline constexpr BdaField<uint16_t> kPageStart{0x4E};    // offset of the active page
inline constexpr BdaField<uint16_t> kCursorShape{0x60};  // end line low, start line high
inline constexpr BdaField<uint8_t> kActivePage{0x62};
inline constexpr BdaField<uint16_t> kCrtcBase{0x63};   // the CRTC's index port
inline constexpr BdaField<uint32_t> kTickCount{0x6C};  // ticks since midnight
inline constexpr BdaField<uint8_t> kMidnightFlag{0x70};
inline constexpr BdaField<uint8_t> kBreakFlag{0x71};       // bit 7 set by Ctrl-Break
inline constexpr BdaField<uint8_t> kRowsMinusOne{0x84};    // text rows on the screen, less one
inline constexpr BdaField<uint16_t> kCharHeight{0x85};     // scan lines per character
inline constexpr BdaField<uint8_t> kKeyboardStatus{0x96};  // bit 4: enhanced keyboard

// The video bits of kEquipment: 10b is an 80-column colour display.
inline constexpr uint16_t kEquipmentVideoBits = 0x30;
inline constexpr uint16_t kEquipmentColour80 = 0x20;

inline constexpr int kPages = 8;
// The cursor of each of the 8 pages: column in the low byte, row in the high.
constexpr BdaField<uint16_t> CursorPosition(int page) {
  return {static_cast<uint16_t>(0x50 + 2 * (page & (kPages - 1)))};
}
// A word of the keyboard buffer, at an offset that the head or tail holds.
constexpr BdaField<uint16_t> KeyboardSlot(uint16_t offset) {
  return {offset};
}
}  // namespace bda

class BiosDataArea {
 public:
  explicit BiosDataArea(hardware::Memory& memory) : memory_(memory) {}

  // Reads have no side effects: the data area is plain memory.
  template <typename T>
  T Get(BdaField<T> field) const {
    uint32_t at = field.linear();
    if constexpr (std::is_same_v<T, uint8_t>) {
      return memory_.Peek8(at);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
      return memory_.Peek16(at);
    } else {
      return memory_.Peek16(at) | uint32_t{memory_.Peek16(at + 2)} << 16;
    }
  }

  template <typename T>
  void Set(BdaField<T> field, std::type_identity_t<T> value) {
    uint32_t at = field.linear();
    if constexpr (std::is_same_v<T, uint8_t>) {
      memory_.Write8(at, value);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
      memory_.Write16(at, value);
    } else {
      memory_.Write32(at, value);
    }
  }

 private:
  hardware::Memory& memory_;
};

// Ticks in a day; the BIOS returns the count to 0 when it reaches this.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;  // 1,573,040

// The model byte at F000:FFFE; FCh is an AT-class machine.
inline constexpr hardware::FarPtr kModelByte{hardware::kBiosRomSegment, 0xFFFE};
inline constexpr uint8_t kModelAt = 0xFC;

}  // namespace kn::firmware
