#include "hardware/vga.h"

#include "hardware/ports.h"

namespace kn::hardware {
namespace {

// Bit p of a 4-bit value spread to byte p of a word: 0 or FFh per plane.
constexpr uint32_t ExpandPlanes(uint8_t bits) {
  uint32_t out = 0;
  for (int p = 0; p < 4; ++p) {
    if (bits & (1u << p)) out |= 0xFFu << (8 * p);
  }
  return out;
}

constexpr std::array<uint32_t, 16> kPlaneExpansion = [] {
  std::array<uint32_t, 16> table{};
  for (int i = 0; i < 16; ++i) table[i] = ExpandPlanes(static_cast<uint8_t>(i));
  return table;
}();

constexpr uint32_t Broadcast(uint8_t byte) {
  return uint32_t{byte} * 0x01010101u;
}

constexpr uint8_t RotateRight(uint8_t v, int count) {
  return static_cast<uint8_t>((v >> count) | (v << ((8 - count) & 7)));
}

}  // namespace

Vga::Vga() {
  for (int i = 0; i < 64; ++i) dac_[i] = EgaColour(i);
  ResetForMode(DisplayMode::kText80x25, true);
}

void Vga::ResetForMode(DisplayMode mode, bool clear_memory) {
  mode_ = mode;
  seq_ = {};
  seq_.reg[kSeqMapMask] = 0x0F;
  seq_.reg[kSeqClocking] = mode == DisplayMode::kText80x25 ? 0x00 : 0x01;
  seq_.reg[kSeqMemoryMode] = mode == DisplayMode::kText80x25 ? 0x02 : 0x06;
  seq_.reg[kSeqReset] = 0x03;
  gc_ = {};
  gc_.reg[kGcColourDontCare] = 0x0F;
  gc_.reg[kGcBitMask] = 0xFF;
  gc_.reg[kGcMisc] = mode == DisplayMode::kText80x25 ? 0x0E : 0x05;
  attr_.mode_control = mode == DisplayMode::kText80x25 ? 0x0C : 0x01;
  attr_.colour_plane_enable = 0x0F;
  attr_.expect_data = false;
  crtc_.start_high = 0;
  crtc_.start_low = 0;
  latch_ = 0;
  if (clear_memory) {
    if (mode == DisplayMode::kText80x25) {
      for (int i = 0; i < kTextMemorySize; i += 2) {
        text_[i] = ' ';
        text_[i + 1] = 0x07;
      }
    } else {
      planes_.fill(0);
    }
  }
  ++generation_;
  changes_.MarkAll(generation_);
}

uint8_t Vga::ReadWindow(uint16_t offset) {
  ++counters_.reads;
  latch_ = planes_[offset];
  uint8_t value;
  if (gc_.read_mode() == 0) {
    value = static_cast<uint8_t>(latch_ >> (8 * gc_.read_map()));
  } else {
    // Read mode 1: a bit is set where every plane that colour don't care
    // selects matches colour compare.
    uint32_t differ =
        (latch_ ^ kPlaneExpansion[gc_.colour_compare()]) & kPlaneExpansion[gc_.colour_dont_care()];
    auto any = static_cast<uint8_t>(differ | (differ >> 8) | (differ >> 16) | (differ >> 24));
    value = static_cast<uint8_t>(~any);
  }
  Record(TraceKind::kRead, offset, value);
  return value;
}

void Vga::WriteWindow(uint16_t offset, uint8_t value) {
  ++counters_.writes;
  ++generation_;
  Record(TraceKind::kWrite, offset, value);

  // 1. Data for each plane, by write mode.
  uint32_t data;
  uint8_t bit_mask = gc_.bit_mask();
  switch (gc_.write_mode()) {
    case 0: {
      uint32_t esr = kPlaneExpansion[gc_.enable_set_reset()];
      data = (Broadcast(RotateRight(value, gc_.rotate_count())) & ~esr) |
             (kPlaneExpansion[gc_.set_reset()] & esr);
      break;
    }
    case 1:
      // Write mode 1 stores the latches; data, function and bit mask play no part.
      data = latch_;
      bit_mask = 0xFF;
      break;
    case 2:
      data = kPlaneExpansion[value & 0x0F];
      break;
    default:  // 3: set/reset colour, rotated data ANDed into the bit mask
      data = kPlaneExpansion[gc_.set_reset()];
      bit_mask &= RotateRight(value, gc_.rotate_count());
      break;
  }

  // 2. The function combines the data with the latches (not in write mode 1).
  if (gc_.write_mode() != 1) {
    switch (gc_.function()) {
      case 1:
        data &= latch_;
        break;
      case 2:
        data |= latch_;
        break;
      case 3:
        data ^= latch_;
        break;
      default:
        break;
    }
  }

  // 3. The bit mask takes the computed bits; the others keep the latch.
  uint32_t mask = Broadcast(bit_mask);
  data = (data & mask) | (latch_ & ~mask);

  // 4. The map mask decides which planes take the result.
  uint32_t planes = kPlaneExpansion[seq_.map_mask()];
  StorePlanes(offset, (planes_[offset] & ~planes) | (data & planes));
}

void Vga::PokePlane(int plane, uint16_t offset, uint8_t value) {
  uint32_t shift = 8 * plane;
  ++generation_;
  StorePlanes(offset, (planes_[offset] & ~(0xFFu << shift)) | (uint32_t{value} << shift));
}

uint8_t Vga::PixelColour(int x, int y) const {
  uint32_t word = planes_[static_cast<uint16_t>(y * kPlanarBytesPerLine + x / 8)];
  int bit = 7 - (x & 7);
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) colour |= static_cast<uint8_t>(((word >> (8 * p + bit)) & 1u) << p);
  return colour;
}

void Vga::WriteText(uint16_t offset, uint8_t value) {
  ++generation_;
  uint8_t& byte = text_[offset & (kTextMemorySize - 1)];
  if (byte == value) return;
  byte = value;
  changes_.MarkText(offset, generation_);
}

void Vga::Out8(uint16_t port, uint8_t value) {
  ++counters_.port_writes;
  ++generation_;
  Record(TraceKind::kOut8, port, value);
  WritePort(port, value);
}

void Vga::WritePort(uint16_t port, uint8_t value) {
  switch (port) {
    case ports::kSequencerIndex:
      seq_.index = value;
      break;
    case ports::kGraphicsIndex:
      gc_.index = value;
      break;
    case ports::kSequencerData:
    case ports::kGraphicsData:
      WriteIndexed(port, value);
      break;
    case ports::kAttributeIndex:
      if (!attr_.expect_data) {
        attr_.index = value & 0x3F;
      } else {
        uint8_t index = attr_.index & 0x1F;
        if (index < 16)
          attr_.palette[index] = value & 0x3F;
        else if (index == 0x10)
          attr_.mode_control = value;
        else if (index == 0x11)
          attr_.overscan = value;
        else if (index == 0x12)
          attr_.colour_plane_enable = value & 0x0F;
        else if (index == 0x14)
          attr_.colour_select = value & 0x0F;
        changes_.MarkAll(generation_);
      }
      attr_.expect_data = !attr_.expect_data;
      break;
    case ports::kDacWriteIndex:
      dac_write_index_ = value;
      dac_component_ = 0;
      break;
    case ports::kDacReadIndex:
      dac_read_index_ = value;
      dac_component_ = 0;
      break;
    case ports::kDacData: {
      formats::Rgb6& entry = dac_[dac_write_index_];
      uint8_t level = value & 0x3F;
      if (dac_component_ == 0)
        entry.r = level;
      else if (dac_component_ == 1)
        entry.g = level;
      else
        entry.b = level;
      if (++dac_component_ == 3) {
        dac_component_ = 0;
        ++dac_write_index_;
      }
      changes_.MarkAll(generation_);
      break;
    }
    case ports::kCrtcIndex:
      crtc_.index = value;
      break;
    case ports::kCrtcData:
      if (crtc_.index == kCrtcStartHigh) {
        crtc_.start_high = value;
        changes_.MarkAll(generation_);  // the whole display moves
      } else if (crtc_.index == kCrtcStartLow) {
        crtc_.start_low = value;
        changes_.MarkAll(generation_);
      }
      break;
    default:
      break;  // the rest of the CRTC and the other units are not modelled.
  }
}

void Vga::Out16(uint16_t port, uint16_t value) {
  ++counters_.port_writes;
  ++generation_;
  Record(TraceKind::kOut16, port, value);
  // Low byte to the port, high byte to the port after it: at an index port
  // that sets index and data at once.
  WritePort(port, static_cast<uint8_t>(value));
  WritePort(port + 1, static_cast<uint8_t>(value >> 8));
}

void Vga::WriteIndexed(uint16_t data_port, uint8_t value) {
  if (data_port == ports::kSequencerData) {
    if (seq_.index < kSeqCount) seq_.reg[seq_.index] = value;
  } else if (gc_.index < kGcCount) {
    gc_.reg[gc_.index] = value;
  }
}

uint8_t Vga::In8(uint16_t port) {
  switch (port) {
    case ports::kSequencerIndex:
      return seq_.index;
    case ports::kSequencerData:
      return seq_.index < kSeqCount ? seq_.reg[seq_.index] : 0xFF;
    case ports::kGraphicsIndex:
      return gc_.index;
    case ports::kGraphicsData:
      return gc_.index < kGcCount ? gc_.reg[gc_.index] : 0xFF;
    case ports::kCrtcIndex:
      return crtc_.index;
    case ports::kCrtcData:
      if (crtc_.index == kCrtcStartHigh) return crtc_.start_high;
      if (crtc_.index == kCrtcStartLow) return crtc_.start_low;
      return 0xFF;
    case ports::kInputStatus1:
      attr_.expect_data = false;
      return 0;
    case ports::kDacData: {
      const formats::Rgb6& entry = dac_[dac_read_index_];
      uint8_t level = dac_component_ == 0 ? entry.r : dac_component_ == 1 ? entry.g : entry.b;
      if (++dac_component_ == 3) {
        dac_component_ = 0;
        ++dac_read_index_;
      }
      return level;
    }
    default:
      return 0xFF;
  }
}

void Vga::SetPaletteRegister(int index, uint8_t value) {
  attr_.palette[index & 0x0F] = value & 0x3F;
  ++generation_;
  changes_.MarkAll(generation_);
}

void Vga::SetOverscan(uint8_t value) {
  attr_.overscan = value;
  ++generation_;
  changes_.MarkAll(generation_);
}

void Vga::SetStartAddress(uint16_t start) {
  if (start == crtc_.start_address()) return;
  crtc_.start_high = static_cast<uint8_t>(start >> 8);
  crtc_.start_low = static_cast<uint8_t>(start);
  ++generation_;
  changes_.MarkAll(generation_);
}

void Vga::SetDac(int index, formats::Rgb6 colour) {
  dac_[index & 0xFF] = {static_cast<uint8_t>(colour.r & 0x3F),
                        static_cast<uint8_t>(colour.g & 0x3F),
                        static_cast<uint8_t>(colour.b & 0x3F)};
  ++generation_;
  changes_.MarkAll(generation_);
}

int Vga::scan_lines() const {
  return mode_ == DisplayMode::kPlanar640x480 ? kPlanarScanLines : kTextScanLines;
}

ScanLines Vga::ChangedScanLines(uint64_t since, uint16_t start) const {
  if (mode_ == DisplayMode::kPlanar640x480) return changes_.PlanarLinesSince(since, start);
  return changes_.TextLinesSince(since, start);
}

}  // namespace kn::hardware
