// The planar page the kit draws on: video memory at segment A000h, 80 bytes
// a scan line, pixel (x, y) at bit 7 - x mod 8 of byte y * 80 + x div 8 of
// every plane; offsets are 16-bit and wrap. Offsets 38,400 and up are never
// shown and hold the off-screen stores. Also the register state that holds
// between calls, and the one way the kit writes a register.
//
// The kit's routines take the time they took on the reference PC: the
// machine charges their port writes and video-memory accesses, and each
// routine counts the call and the work of its loops (hardware/cpu_timing.h).
// Each returns through a poll point and polls inside as well (after a
// character, a plane row, a line's write), so that an interrupt comes in
// mid-routine about when a PC would take it; no handler touches the VGA.
#pragma once

#include <array>
#include <cstdint>

#include "hardware/address.h"
#include "hardware/ports.h"
#include "hardware/vga.h"
#include "pc/machine.h"

namespace kn::planar {

inline constexpr uint16_t kDisplaySegment = 0xA000;
inline constexpr uint16_t kBytesPerLine = hardware::kPlanarBytesPerLine;

// Where the kit finds the display.
struct DisplayDescriptor {
  uint16_t segment = kDisplaySegment;
  uint16_t bytes_per_line = kBytesPerLine;
};

inline constexpr DisplayDescriptor kDisplay{};

// Values of the data rotate / function select register: how written data
// combines with the latches (bits 3 and 4; rotate count 0).
inline constexpr uint8_t kReplace = 0x00;
inline constexpr uint8_t kAnd = 0x08;
inline constexpr uint8_t kOr = 0x10;
inline constexpr uint8_t kXor = 0x18;

// Values of the graphics mode register (read mode 0).
inline constexpr uint8_t kWriteMode0 = 0x00;
inline constexpr uint8_t kWriteMode1 = 0x01;
inline constexpr uint8_t kWriteMode2 = 0x02;

inline constexpr uint8_t kAllPlanes = 0x0F;
inline constexpr uint8_t kAllBits = 0xFF;

// One register: its unit's index port, its index, a value.
struct RegisterSetting {
  uint16_t index_port;
  uint8_t index;
  uint8_t value;
};

// What holds between calls: a plain write stores its byte unchanged in all
// four planes. Set/reset may hold anything; it acts only through enable
// set/reset.
inline constexpr std::array<RegisterSetting, 6> kDefaultRegisterState = {{
    {hardware::ports::kSequencerIndex, hardware::kSeqMapMask, kAllPlanes},
    {hardware::ports::kGraphicsIndex, hardware::kGcEnableSetReset, 0x00},
    {hardware::ports::kGraphicsIndex, hardware::kGcDataRotate, kReplace},
    {hardware::ports::kGraphicsIndex, hardware::kGcMode, kWriteMode0},
    {hardware::ports::kGraphicsIndex, hardware::kGcColourDontCare, kAllPlanes},
    {hardware::ports::kGraphicsIndex, hardware::kGcBitMask, kAllBits},
}};

// Index and value in one 16-bit write to the index port.
inline void WriteRegister(pc::Machine& machine, const RegisterSetting& setting) {
  machine.Out16(setting.index_port, static_cast<uint16_t>(setting.index | setting.value << 8));
}

inline void SetGraphics(pc::Machine& machine, hardware::GraphicsIndex index, uint8_t value) {
  WriteRegister(machine, {hardware::ports::kGraphicsIndex, index, value});
}

inline void SetSequencer(pc::Machine& machine, hardware::SequencerIndex index, uint8_t value) {
  WriteRegister(machine, {hardware::ports::kSequencerIndex, index, value});
}

// The processor's address of a byte of video memory.
constexpr uint32_t VideoAddress(uint16_t segment, uint16_t offset) {
  return hardware::Linear(segment, offset);
}

}  // namespace kn::planar
