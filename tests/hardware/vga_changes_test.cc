// The VGA's record of what changed in the picture: which scan lines a write
// through the A000h window, a text-memory write, a register or a mode set
// marks, as whoever shows the picture asks for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "firmware/bios_video.h"
#include "hardware/memory.h"
#include "hardware/ports.h"
#include "hardware/vga.h"
#include "pc/machine.h"
#include "support/scan_lines.h"

namespace kn::hardware {
namespace {

using pc::Machine;

// Inclusive ranges of scan lines.
using Lines = std::vector<std::pair<int, int>>;

ScanLines LinesOf(const Lines& ranges) {
  ScanLines lines;
  for (auto [first, last] : ranges) {
    for (int y = first; y <= last; ++y) lines.set(static_cast<size_t>(y));
  }
  return lines;
}

void WriteWindow(Machine& machine, uint32_t offset, uint8_t value) {
  machine.memory().Write8(kVgaWindowStart + offset, value);
}
void WriteText(Machine& machine, uint32_t offset, uint8_t value) {
  machine.memory().Write8(kTextMemoryStart + offset, value);
}
void OutIndexed(Machine& machine, uint16_t index_port, uint8_t index, uint8_t value) {
  machine.Out16(index_port, static_cast<uint16_t>(value << 8 | index));
}

struct ChangeCase {
  const char* what;
  bool planar;
  uint16_t start;  // where the display begins
  std::function<void(Machine&)> change;
  Lines expected;
};

const ChangeCase kCases[] = {
    {"a window write marks its scan line",
     true,
     0,
     [](Machine& m) { WriteWindow(m, 80 * 7 + 3, 0x5A); },
     {{7, 7}}},
    {"the first and last bytes of the page",
     true,
     0,
     [](Machine& m) {
       WriteWindow(m, 0, 1);
       WriteWindow(m, 38'399, 1);
     },
     {{0, 0}, {479, 479}}},
    {"memory beyond the page is not shown",
     true,
     0,
     [](Machine& m) {
       WriteWindow(m, 38'400, 1);
       WriteWindow(m, 0xFFFF, 1);
     },
     {}},
    {"a write of what is there already",
     true,
     0,
     [](Machine& m) { WriteWindow(m, 80 * 3, 0x00); },
     {}},
    {"a write with the map mask empty",
     true,
     0,
     [](Machine& m) {
       OutIndexed(m, ports::kSequencerIndex, kSeqMapMask, 0x00);
       WriteWindow(m, 80 * 3, 0xFF);
     },
     {}},
    {"a BIOS poke",
     true,
     0,
     [](Machine& m) { m.vga().PokePlane(2, 80 * 200 + 79, 0x80); },
     {{200, 200}}},
    {"a display that starts further on",
     true,
     80 * 10,
     [](Machine& m) {
       WriteWindow(m, 80 * 7, 1);   // above the display
       WriteWindow(m, 80 * 17, 1);  // its line 7
     },
     {{7, 7}}},
    {"a display that wraps round the planes",
     true,
     0x10000 - 80 * 2,
     [](Machine& m) { WriteWindow(m, 5, 1); },
     {{2, 2}}},
    {"register writes that only shape writes",
     true,
     0,
     [](Machine& m) {
       OutIndexed(m, ports::kGraphicsIndex, kGcBitMask, 0x0F);
       OutIndexed(m, ports::kGraphicsIndex, kGcMode, 0x02);
       m.In8(ports::kInputStatus1);
       m.Out8(ports::kAttributeIndex, 0x20);  // the index alone
     },
     {}},
    {"a palette register",
     true,
     0,
     [](Machine& m) {
       m.In8(ports::kInputStatus1);
       m.Out8(ports::kAttributeIndex, 0x03);
       m.Out8(ports::kAttributeIndex, 0x3F);
     },
     {{0, 479}}},
    {"a DAC entry",
     true,
     0,
     [](Machine& m) {
       m.Out8(ports::kDacWriteIndex, 7);
       m.Out8(ports::kDacData, 63);
     },
     {{0, 479}}},
    {"the video BIOS sets a palette register",
     true,
     0,
     [](Machine& m) { m.vga().SetPaletteRegister(1, 0x3F); },
     {{0, 479}}},
    {"the CRTC's start address",
     true,
     0,
     [](Machine& m) { OutIndexed(m, ports::kCrtcIndex, kCrtcStartLow, 80); },
     {{0, 479}}},
    {"the video BIOS moves the start",
     false,
     0,
     [](Machine& m) { m.vga().SetStartAddress(2048); },
     {{0, 399}}},
    {"a mode set",
     true,
     0,
     [](Machine& m) { m.video().SetMode(firmware::kBiosModePlanar); },
     {{0, 479}}},
    {"a text cell marks the 16 scan lines of its row",
     false,
     0,
     [](Machine& m) { WriteText(m, 160 * 3 + 5, 'A'); },
     {{48, 63}}},
    {"the last cell of the screen",
     false,
     0,
     [](Machine& m) { WriteText(m, 160 * 25 - 1, 0x1F); },
     {{384, 399}}},
    {"text memory beyond the screen",
     false,
     0,
     [](Machine& m) { WriteText(m, 160 * 25, 'A'); },
     {}},
    {"a text page further on",
     false,
     4096,
     [](Machine& m) {
       WriteText(m, 0, 'A');
       WriteText(m, 4096 + 160, 'A');
     },
     {{16, 31}}},
    {"text mode set",
     false,
     0,
     [](Machine& m) { m.video().SetMode(firmware::kBiosModeText); },
     {{0, 399}}},
};

TEST(VgaChangesTest, MarksTheScanLinesAChangeReaches) {
  for (const ChangeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Machine machine;
    machine.video().SetMode(c.planar ? firmware::kBiosModePlanar : firmware::kBiosModeText);
    const uint64_t since = machine.vga().generation();
    EXPECT_EQ(machine.vga().changes().last(), since) << "the mode set is the last change";
    c.change(machine);
    const ScanLines changed = machine.vga().ChangedScanLines(since, c.start);
    EXPECT_EQ(test::ScanLinesText(changed), test::ScanLinesText(LinesOf(c.expected)));
    // The latest change may lie off the display, never before a change on it.
    if (changed.any()) {
      EXPECT_GT(machine.vga().changes().last(), since);
    }
  }
}

TEST(VgaChangesTest, EachViewerSeesWhatChangedSinceItLooked) {
  Machine machine;
  machine.video().SetMode(firmware::kBiosModePlanar);
  Vga& vga = machine.vga();
  const uint64_t first_look = vga.generation();
  WriteWindow(machine, 80 * 10, 1);
  const uint64_t second_look = vga.generation();
  WriteWindow(machine, 80 * 20, 1);
  // Looking does not clear: the viewer that looked first still sees both.
  EXPECT_EQ(test::ScanLinesText(vga.ChangedScanLines(first_look, 0)),
            test::ScanLinesText(LinesOf({{10, 10}, {20, 20}})));
  EXPECT_EQ(test::ScanLinesText(vga.ChangedScanLines(second_look, 0)),
            test::ScanLinesText(LinesOf({{20, 20}})));
  EXPECT_EQ(test::ScanLinesText(vga.ChangedScanLines(vga.generation(), 0)), "none");
}

}  // namespace
}  // namespace kn::hardware
