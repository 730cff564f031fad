// The VGA: four 64 KiB bit planes behind the A000h window, the latches, the
// sequencer and graphics-controller registers that shape every write, the
// attribute palette and the DAC, and the text memory at B800h.
#pragma once

#include <array>
#include <cstdint>

#include "formats/colour.h"
#include "hardware/vga_changes.h"
#include "hardware/vga_trace.h"

namespace kn::hardware {

// The 64 colours of the EGA-compatible palette that the VGA holds in DAC
// registers 0..63 after power-on and after a mode set: bits 0-2 add 2/3 of
// blue, green, red, bits 3-5 add 1/3.
constexpr formats::Rgb6 EgaColour(int i) {
  auto level = [i](int high_bit, int low_bit) {
    return static_cast<uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

inline constexpr int kPlaneSize = 0x10000;
inline constexpr int kTextMemorySize = 0x8000;

// Sequencer register indices (port 3C4h/3C5h).
enum SequencerIndex : uint8_t {
  kSeqReset = 0,
  kSeqClocking = 1,
  kSeqMapMask = 2,
  kSeqCharMap = 3,
  kSeqMemoryMode = 4,
  kSeqCount = 5
};
// Graphics-controller register indices (port 3CEh/3CFh).
enum GraphicsIndex : uint8_t {
  kGcSetReset = 0,
  kGcEnableSetReset = 1,
  kGcColourCompare = 2,
  kGcDataRotate = 3,
  kGcReadMapSelect = 4,
  kGcMode = 5,
  kGcMisc = 6,
  kGcColourDontCare = 7,
  kGcBitMask = 8,
  kGcCount = 9
};

// CRT controller register indices (port 3D4h/3D5h). Only the start address
// is modelled: where in video memory the display begins.
enum CrtcIndex : uint8_t {
  kCrtcStartHigh = 0x0C,
  kCrtcStartLow = 0x0D,
};

struct SequencerRegisters {
  uint8_t index = 0;
  std::array<uint8_t, kSeqCount> reg{};
  uint8_t map_mask() const { return reg[kSeqMapMask] & 0x0F; }
};

struct GraphicsRegisters {
  uint8_t index = 0;
  std::array<uint8_t, kGcCount> reg{};
  uint8_t set_reset() const { return reg[kGcSetReset] & 0x0F; }
  uint8_t enable_set_reset() const { return reg[kGcEnableSetReset] & 0x0F; }
  uint8_t colour_compare() const { return reg[kGcColourCompare] & 0x0F; }
  int rotate_count() const { return reg[kGcDataRotate] & 0x07; }
  int function() const { return (reg[kGcDataRotate] >> 3) & 0x03; }
  int read_map() const { return reg[kGcReadMapSelect] & 0x03; }
  int write_mode() const { return reg[kGcMode] & 0x03; }
  int read_mode() const { return (reg[kGcMode] >> 3) & 0x01; }
  uint8_t colour_dont_care() const { return reg[kGcColourDontCare] & 0x0F; }
  uint8_t bit_mask() const { return reg[kGcBitMask]; }
};

struct CrtcRegisters {
  uint8_t index = 0;
  uint8_t start_high = 0;
  uint8_t start_low = 0;
  // The first character cell shown in the text mode, the first byte of the
  // planes in the planar mode.
  uint16_t start_address() const { return static_cast<uint16_t>(start_high << 8 | start_low); }
};

struct AttributeRegisters {
  std::array<uint8_t, 16> palette{};
  uint8_t mode_control = 0;
  uint8_t overscan = 0;
  uint8_t colour_plane_enable = 0x0F;
  uint8_t colour_select = 0;
  uint8_t index = 0;
  bool expect_data = false;  // the 3C0h flip-flop
};

// What the display shows; the video BIOS sets it with the mode.
enum class DisplayMode : uint8_t { kText80x25, kPlanar640x480 };

// Counts of accesses, for tests and benchmarks that check a routine's cost.
struct VgaCounters {
  uint64_t reads = 0;
  uint64_t writes = 0;
  uint64_t port_writes = 0;
};

class Vga {
 public:
  Vga();

  // Processor access through the A000h window. A read loads all four latches.
  uint8_t ReadWindow(uint16_t offset);
  void WriteWindow(uint16_t offset, uint8_t value);

  // Port access. A 16-bit write to an index port sets index and data at once.
  void Out8(uint16_t port, uint8_t value);
  void Out16(uint16_t port, uint16_t value);
  uint8_t In8(uint16_t port);

  // Side-effect-free views for tests, shots and the display.
  uint8_t PeekPlane(int plane, uint16_t offset) const {
    return static_cast<uint8_t>(planes_[offset] >> (8 * plane));
  }
  uint32_t PeekPacked(uint16_t offset) const { return planes_[offset]; }
  void PokePlane(int plane, uint16_t offset, uint8_t value);
  // Colour 0..15 of pixel (x, y) of the planar page.
  uint8_t PixelColour(int x, int y) const;
  uint32_t latches() const { return latch_; }

  const SequencerRegisters& sequencer() const { return seq_; }
  const GraphicsRegisters& graphics() const { return gc_; }
  const AttributeRegisters& attribute() const { return attr_; }
  const CrtcRegisters& crtc() const { return crtc_; }
  const std::array<formats::Rgb6, 256>& dac() const { return dac_; }

  // Text memory at B8000h: character and attribute bytes.
  uint8_t ReadText(uint16_t offset) const { return text_[offset & (kTextMemorySize - 1)]; }
  void WriteText(uint16_t offset, uint8_t value);
  const std::array<uint8_t, kTextMemorySize>& text_memory() const { return text_; }

  // Used by the video BIOS when it sets a mode or loads palettes; these do
  // not count as port writes of the running program.
  void ResetForMode(DisplayMode mode, bool clear_memory);
  void SetPaletteRegister(int index, uint8_t value);
  void SetOverscan(uint8_t value);
  void SetDac(int index, formats::Rgb6 colour);
  void SetStartAddress(uint16_t start);
  DisplayMode display_mode() const { return mode_; }

  const VgaCounters& counters() const { return counters_; }
  void ResetCounters() { counters_ = {}; }

  // Recording is off until a trace is given; then every port write and
  // window access is appended.
  void SetTrace(VgaTrace* trace) { trace_ = trace; }
  VgaTrace* trace() const { return trace_; }
  void Mark(uint16_t number) { Record(TraceKind::kMark, 0, number); }

  // Changes whenever anything that reaches the screen may have changed.
  uint64_t generation() const { return generation_; }
  // What changed in the picture, stamped with generations.
  const VgaChanges& changes() const { return changes_; }
  // The scan lines of the display that changed after generation `since`;
  // `start` is where the display begins: a plane offset in the planar mode,
  // a byte of text memory in the text mode.
  ScanLines ChangedScanLines(uint64_t since, uint16_t start) const;
  // The display's height: 480 scan lines in the planar mode, 400 in text.
  int scan_lines() const;

 private:
  void WritePort(uint16_t port, uint8_t value);  // one byte, not counted or recorded
  // Stores all four planes of a byte, marking the change, if any.
  void StorePlanes(uint16_t offset, uint32_t word) {
    if (planes_[offset] == word) return;
    planes_[offset] = word;
    changes_.MarkPlanes(offset, generation_);
  }
  void WriteIndexed(uint16_t data_port, uint8_t value);
  void Record(TraceKind kind, uint16_t address, uint16_t value) {
    if (trace_ != nullptr) trace_->push_back({kind, address, value});
  }

  std::array<uint32_t, kPlaneSize> planes_{};  // byte p of each word is plane p
  uint32_t latch_ = 0;
  SequencerRegisters seq_;
  GraphicsRegisters gc_;
  AttributeRegisters attr_;
  CrtcRegisters crtc_;
  std::array<formats::Rgb6, 256> dac_{};
  uint8_t dac_write_index_ = 0;
  uint8_t dac_read_index_ = 0;
  int dac_component_ = 0;
  std::array<uint8_t, kTextMemorySize> text_{};
  DisplayMode mode_ = DisplayMode::kText80x25;
  VgaCounters counters_;
  VgaTrace* trace_ = nullptr;
  uint64_t generation_ = 0;
  VgaChanges changes_;
};

}  // namespace kn::hardware
