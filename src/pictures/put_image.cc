#include "pictures/put_image.h"

#include <array>

#include "errors/runtime_error.h"
#include "formats/picture_format.h"
#include "hardware/cpu_timing.h"
#include "hardware/ports.h"
#include "planar/display.h"

namespace kn::pictures {
namespace {

using hardware::FarPtr;
using pc::Machine;
namespace cpu = hardware::cpu;

// The work around the accesses: the graphics statement's fit test and
// masks (about forty register instructions and jumps); per plane
// row the source and page pointers and the row's count; per byte the
// source byte (LODSB), the two shifts of the bit stream, the carry into
// the next byte, the action's complement, LOOP.
inline constexpr hardware::Cycles kSetUpWork = 30 * cpu::kAlu + 10 * cpu::kJumpNotTaken;
inline constexpr hardware::Cycles kPlaneRowWork = 6 * cpu::kAlu + cpu::kLoop;
inline constexpr hardware::Cycles kByteWork =
    cpu::kLodsb + 2 * cpu::kShift + 2 * cpu::kAlu + cpu::kMovRegReg + cpu::kLoop;

struct Action {
  uint8_t function_select;
  uint8_t data_xor;  // FFh complements the record's bytes
};

constexpr std::array<Action, 5> kActions = {{
    {planar::kOr, 0x00},       // 0 OR
    {planar::kAnd, 0x00},      // 1 AND
    {planar::kReplace, 0xFF},  // 2 inverted replace
    {planar::kReplace, 0x00},  // 3 replace
    {planar::kXor, 0x00},      // 4 XOR
}};

// What the put leaves, in this order; the last writes leave the sequencer
// index at 2 and the graphics controller's at 5.
constexpr std::array<planar::RegisterSetting, 7> kRestore = {{
    {hardware::ports::kSequencerIndex, hardware::kSeqMapMask, planar::kAllPlanes},
    {hardware::ports::kGraphicsIndex, hardware::kGcEnableSetReset, 0x00},
    {hardware::ports::kGraphicsIndex, hardware::kGcColourCompare, 0x00},
    {hardware::ports::kGraphicsIndex, hardware::kGcDataRotate, planar::kReplace},
    {hardware::ports::kGraphicsIndex, hardware::kGcBitMask, planar::kAllBits},
    {hardware::ports::kGraphicsIndex, hardware::kGcColourDontCare, planar::kAllPlanes},
    {hardware::ports::kGraphicsIndex, hardware::kGcMode, planar::kWriteMode0},
}};

[[noreturn]] void Refuse(errors::CallSite where) {
  errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
}

// A 16-bit addition and its carry out.
struct Sum16 {
  int16_t value;
  bool carry;
};

constexpr Sum16 Add16(int16_t a, int16_t b) {
  const uint32_t sum = uint32_t{static_cast<uint16_t>(a)} + uint32_t{static_cast<uint16_t>(b)};
  return {static_cast<int16_t>(sum), sum > 0xFFFF};
}

// The read loads the latches with the page byte; the write combines the
// data with them by the function, in the bits the bit mask lets through.
void WriteThroughLatches(Machine& machine, uint16_t offset, uint8_t data) {
  const uint32_t address = planar::VideoAddress(planar::kDisplaySegment, offset);
  machine.memory().Read8(address);
  machine.memory().Write8(address, data);
}

// The layout of one put on the page.
struct Span {
  int source_bytes;    // B, bytes of a plane row in the record
  int page_bytes;      // V, bytes of the page a plane row touches
  int shift;           // s, the picture's bit offset in its first byte
  uint8_t first_mask;  // with V = 1 also cut by the last mask
  uint8_t last_mask;
};

// One plane row: the source bit stream moved right by s bits on its way,
// the last s bits of each source byte carried ahead of the next one; no
// bits come from before the first source byte or after the last.
void PutPlaneRow(Machine& machine, const Span& span, FarPtr source, uint16_t page,
                 uint8_t data_xor) {
  uint8_t carried = 0;
  for (int j = 0; j < span.page_bytes; ++j) {
    machine.Spend(kByteWork);
    uint8_t byte = 0;
    if (j < span.source_bytes) {
      byte =
          machine.memory().Read8(FarPtr{source.segment, static_cast<uint16_t>(source.offset + j)});
    }
    const auto out = static_cast<uint8_t>(carried | byte >> span.shift);
    carried = static_cast<uint8_t>(byte << (8 - span.shift));
    // The first byte takes the first mask, set with the plane; the middle
    // bytes FFh; the last byte the last mask.
    if (j > 0 && j == span.page_bytes - 1) {
      planar::SetGraphics(machine, hardware::kGcBitMask, span.last_mask);
    } else if (j == 1) {
      planar::SetGraphics(machine, hardware::kGcBitMask, planar::kAllBits);
    }
    WriteThroughLatches(machine, static_cast<uint16_t>(page + j),
                        static_cast<uint8_t>(out ^ data_xor));
  }
}

}  // namespace

void PutImage(Machine& machine, const console::GraphicsWindow& window, int16_t x, int16_t y,
              const PictureArray& picture, uint16_t action, errors::CallSite where) {
  machine.Spend(cpu::FarCall(4) + kSetUpWork);
  // 1. Mode.
  if (!window.graphics_mode) Refuse(where);

  // 2. Start address: the byte of the top-left pixel, and its bit offset.
  const auto start = static_cast<uint16_t>(planar::kBytesPerLine * y + (x >> 3));
  const int shift = x & 7;

  // 3. Header.
  if (picture.capacity_bytes < formats::kImageRecordHeaderSize) Refuse(where);
  hardware::Memory& memory = machine.memory();
  const auto width = static_cast<int16_t>(memory.Read16(picture.address()));
  const auto height = static_cast<int16_t>(
      memory.Read16(FarPtr{picture.segment, static_cast<uint16_t>(picture.offset + 2)}));

  // 4. Fit test: the bottom-right pixel, with 16-bit carries and signed
  //    compares; this also refuses a negative position or size.
  const Sum16 right = Add16(x, static_cast<int16_t>(width - 1));
  const Sum16 bottom = Add16(y, static_cast<int16_t>(height - 1));
  if (right.carry || bottom.carry || right.value < window.x_min || right.value > window.x_max ||
      bottom.value < window.y_min || bottom.value > window.y_max) {
    Refuse(where);
  }
  // Never read past the array.
  if (formats::ImageRecordSize(width, height) > picture.capacity_bytes) Refuse(where);
  if (action >= kActions.size()) Refuse(where);

  // 5. Edge masks.
  Span span{
      .source_bytes = formats::PlaneRowBytes(width),
      .page_bytes = (width + shift + 7) / 8,
      .shift = shift,
      .first_mask = static_cast<uint8_t>(planar::kAllBits >> shift),
      .last_mask = planar::kAllBits,
  };
  const int last_bits = (width + shift) % 8;
  if (last_bits != 0) span.last_mask = static_cast<uint8_t>(planar::kAllBits << (8 - last_bits));
  if (span.page_bytes == 1) span.first_mask &= span.last_mask;

  // 6. Action: the function once for the whole put.
  planar::SetGraphics(machine, hardware::kGcDataRotate, kActions[action].function_select);
  const uint8_t data_xor = kActions[action].data_xor;

  // 7. Rows, and in each row the four planes one after another; a poll
  //    point after each plane row.
  FarPtr source{picture.segment,
                static_cast<uint16_t>(picture.offset + formats::kImageRecordHeaderSize)};
  uint16_t row_start = start;
  for (int row = 0; row < height; ++row) {
    for (uint8_t plane = 0; plane < formats::kPlaneCount; ++plane) {
      machine.Spend(kPlaneRowWork);
      planar::SetGraphics(machine, hardware::kGcBitMask, span.first_mask);
      planar::SetGraphics(machine, hardware::kGcMode, planar::kWriteMode0);
      planar::SetGraphics(machine, hardware::kGcReadMapSelect, plane);
      planar::SetSequencer(machine, hardware::kSeqMapMask, static_cast<uint8_t>(1 << plane));
      PutPlaneRow(machine, span, source, row_start, data_xor);
      source.offset = static_cast<uint16_t>(source.offset + span.source_bytes);
      machine.Poll();
    }
    row_start = static_cast<uint16_t>(row_start + planar::kBytesPerLine);
  }

  // 8. Restore.
  for (const planar::RegisterSetting& setting : kRestore) planar::WriteRegister(machine, setting);
  machine.Poll();
}

}  // namespace kn::pictures
