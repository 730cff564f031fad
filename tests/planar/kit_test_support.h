// What the kit's tests share: a machine in the planar mode, pages filled
// with a known pattern, strings in memory for the text routine, the offsets
// where two snapshots differ, views of the access trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "hardware/ports.h"
#include "hardware/vga.h"
#include "pc/machine.h"
#include "planar/display.h"
#include "planar/string_descriptor.h"
#include "support/page.h"

namespace kn::kit_test {

inline constexpr int kPageBytes = 38'400;

// A machine that has just switched to mode 12h: default registers, blank planes.
class PlanarMachineTest : public ::testing::Test {
 protected:
  PlanarMachineTest() { machine_.video().SetMode(firmware::kBiosModePlanar); }
  hardware::Vga& vga() { return machine_.vga(); }

  pc::Machine machine_;
};

// The registers that hold between calls, as the kit's table gives them.
inline ::testing::AssertionResult InDefaultRegisterState(const hardware::Vga& vga) {
  std::ostringstream wrong;
  for (const planar::RegisterSetting& setting : planar::kDefaultRegisterState) {
    const bool sequencer = setting.index_port == hardware::ports::kSequencerIndex;
    const uint8_t actual =
        sequencer ? vga.sequencer().reg[setting.index] : vga.graphics().reg[setting.index];
    if (actual != setting.value) {
      wrong << (sequencer ? " sequencer " : " graphics ") << int{setting.index} << " is "
            << std::hex << int{actual} << "h, not " << int{setting.value} << "h;";
    }
  }
  if (wrong.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong.str();
}

// Every byte of all four planes, visible or not, from a fixed pseudo-random
// sequence, so that a routine that touches a wrong bit shows it.
inline void FillPattern(hardware::Vga& vga, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1;
  for (int offset = 0; offset < hardware::kPlaneSize; ++offset) {
    for (int plane = 0; plane < 4; ++plane) {
      state = state * 1664525u + 1013904223u;
      vga.PokePlane(plane, static_cast<uint16_t>(offset), static_cast<uint8_t>(state >> 24));
    }
  }
}

// Every visible pixel set to one colour.
inline void FillColour(hardware::Vga& vga, uint8_t colour) {
  for (int offset = 0; offset < kPageBytes; ++offset) {
    for (int plane = 0; plane < 4; ++plane) {
      vga.PokePlane(plane, static_cast<uint16_t>(offset), (colour >> plane) & 1 ? 0xFF : 0x00);
    }
  }
}

// Where the tests keep the strings they hand to the text routine.
inline constexpr hardware::FarPtr kTextAt{0x3000, 0x0100};

// `text` stored at `at`, and its descriptor.
inline planar::StringDescriptor PutText(pc::Machine& machine, std::string_view text,
                                        hardware::FarPtr at = kTextAt) {
  for (size_t i = 0; i < text.size(); ++i) {
    machine.memory().Write8(at.Linear() + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
  }
  return {static_cast<uint16_t>(text.size()), at};
}

// Offsets from `first` on whose planes differ between two snapshots.
inline std::vector<int> ChangedOffsets(const test::Planes& before, const test::Planes& after,
                                       int first = 0) {
  std::vector<int> changed;
  for (int offset = first; offset < hardware::kPlaneSize; ++offset) {
    if (before[offset] != after[offset]) changed.push_back(offset);
  }
  return changed;
}

// One write into the window with the bit mask in force, and whether the
// access just before it was a read of the same byte (loading the latches).
struct MaskedWrite {
  uint16_t offset;
  uint8_t bit_mask;
  uint8_t value;
  bool after_read;
  friend bool operator==(const MaskedWrite&, const MaskedWrite&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const MaskedWrite& w) {
  return out << "{" << w.offset << ", " << std::hex << int{w.bit_mask} << "h" << std::dec
             << (w.after_read ? "" : ", no read") << "}";
}

// Follows the graphics controller's index and bit mask through a trace.
inline std::vector<MaskedWrite> MaskedWrites(const hardware::VgaTrace& trace) {
  std::vector<MaskedWrite> writes;
  uint8_t index = 0;
  uint8_t bit_mask = 0xFF;
  const hardware::TraceOp* previous = nullptr;
  for (const hardware::TraceOp& op : trace) {
    switch (op.kind) {
      case hardware::TraceKind::kOut8:
        if (op.address == hardware::ports::kGraphicsIndex) index = static_cast<uint8_t>(op.value);
        if (op.address == hardware::ports::kGraphicsData && index == hardware::kGcBitMask) {
          bit_mask = static_cast<uint8_t>(op.value);
        }
        break;
      case hardware::TraceKind::kOut16:
        if (op.address == hardware::ports::kGraphicsIndex) {
          index = static_cast<uint8_t>(op.value);
          if (index == hardware::kGcBitMask) bit_mask = static_cast<uint8_t>(op.value >> 8);
        }
        break;
      case hardware::TraceKind::kWrite: {
        const bool after_read = previous != nullptr &&
                                previous->kind == hardware::TraceKind::kRead &&
                                previous->address == op.address;
        writes.push_back({op.address, bit_mask, static_cast<uint8_t>(op.value), after_read});
        break;
      }
      default:
        break;
    }
    previous = &op;
  }
  return writes;
}

// A trace with the values of window reads and writes cleared, for
// comparing register sequences and addresses only.
inline hardware::VgaTrace WithoutMemoryValues(hardware::VgaTrace trace) {
  for (hardware::TraceOp& op : trace) {
    if (op.kind == hardware::TraceKind::kRead || op.kind == hardware::TraceKind::kWrite)
      op.value = 0;
  }
  return trace;
}

// Trace entries for expectations.
inline hardware::TraceOp Gc(uint8_t index, uint8_t value) {
  return {hardware::TraceKind::kOut16, hardware::ports::kGraphicsIndex,
          static_cast<uint16_t>(index | value << 8)};
}
inline hardware::TraceOp Seq(uint8_t index, uint8_t value) {
  return {hardware::TraceKind::kOut16, hardware::ports::kSequencerIndex,
          static_cast<uint16_t>(index | value << 8)};
}
inline hardware::TraceOp Out8(uint16_t port, uint8_t value) {
  return {hardware::TraceKind::kOut8, port, value};
}
inline hardware::TraceOp Read(uint16_t offset) {
  return {hardware::TraceKind::kRead, offset, 0};
}
inline hardware::TraceOp Write(uint16_t offset) {
  return {hardware::TraceKind::kWrite, offset, 0};
}

}  // namespace kn::kit_test
