// What the BIOS and DOS services cost the reference PC's processor beyond
// the bus accesses the board charges itself: the INT and IRET of the call,
// the ROM's or DOS's dispatch, and the work that the services do here
// without going through the ports and video memory (the video BIOS sets
// the VGA's registers, palette and memory directly). The figures are
// estimates from the 386's instruction timings; docs/architecture.md says
// how each was derived.
#pragma once

#include "hardware/bus_timing.h"
#include "hardware/clock.h"

namespace kn::firmware::cost {

using hardware::Cycles;
namespace bus = hardware::bus;

// Into a ROM BIOS service and out again: INT n, IRET, saving the registers
// and the jump on the function number.
inline constexpr Cycles kBiosCall = bus::kSoftwareInterrupt + 40;
// Into DOS and out again: INT 21h, IRET, the switch to DOS's stack and
// the dispatch on AH.
inline constexpr Cycles kDosCall = bus::kSoftwareInterrupt + 400;

// Video BIOS. A mode set programs the sequencer (5 registers), the CRTC
// (25), the graphics controller (9) as index and data, the attribute
// controller (21, each after a read of 3DAh) and 256 DAC entries, then
// clears video memory with REP STOSW: the planes' 32,768 words in mode
// 12h, the text memory's 16,384 in mode 03h, which also loads the 4,096
// bytes of the font into plane 2.
inline constexpr Cycles kModeSetRegisters =
    ((5 + 25 + 9 + 21) * 2 + 256 * 3 + 1) * bus::kPortWrite8 + 21 * bus::kPortRead8;
inline constexpr Cycles kStoswToVideo = 4 - bus::kZeroWaitCycle + bus::kVideoWrite;
inline constexpr Cycles kMovsbToVideo = 7 - bus::kZeroWaitCycle + bus::kVideoWrite;
inline constexpr Cycles kMovswInVideo =
    7 - bus::kZeroWaitCycle + bus::kVideoRead + bus::kVideoWrite;
inline constexpr Cycles kPlanarClear = 32'768 * kStoswToVideo;
inline constexpr Cycles kTextClear = 16'384 * kStoswToVideo;
inline constexpr Cycles kFontLoad = 4'096 * kMovsbToVideo;
// The cursor's shape, its position and the display page: two CRTC
// registers each, index and data.
inline constexpr Cycles kCrtcPair = 2 * bus::kPortWrite16 + 60;
// Scrolling and clearing a window: a moved cell (character and attribute)
// is a MOVSW within video memory, a cleared one a STOSW; in mode 12h a
// character row is 16 scan lines of bytes, moved through the latches.
inline constexpr Cycles kScrollSetUp = 200;
inline constexpr Cycles kTextCellMoved = kMovswInVideo;
inline constexpr Cycles kTextCellCleared = kStoswToVideo;
inline constexpr Cycles kPlanarByteMoved = 16 * kMovswInVideo / 2;
inline constexpr Cycles kPlanarByteCleared = 16 * kStoswToVideo / 2;
// Writing characters: a cell in the text memory, or a glyph of 16 scan
// lines in mode 12h, each a bit-mask write and a read and write through
// the latches.
inline constexpr Cycles kCharacterSetUp = 150;
inline constexpr Cycles kTextCharacter = kStoswToVideo;
inline constexpr Cycles kPlanarGlyph =
    16 * (bus::kPortWrite16 + bus::kVideoRead + bus::kVideoWrite + 10);
// Teletype output's own work: the control characters, the column and row,
// the test for the end of the screen. The cursor's CRTC registers and the
// scroll cost what functions 02h and 06h cost beyond their entry.
inline constexpr Cycles kTeletype = 100;
// Palette: each attribute register after a read of 3DAh, then index and
// value; a DAC register is its index and three colour values.
inline constexpr Cycles kPaletteRegister = bus::kPortRead8 + 2 * bus::kPortWrite8 + 10;
inline constexpr Cycles kDacEntry = 3 * bus::kPortWrite8 + 10;
inline constexpr Cycles kDacIndex = bus::kPortWrite8;
// The small services that set a flag or two.
inline constexpr Cycles kSmallService = 100;

// Keyboard BIOS: a look at the buffer, and taking the oldest key.
inline constexpr Cycles kCheckKey = 50;
inline constexpr Cycles kReadKey = 70;
// INT 09h: translating the byte from port 60h and storing the key.
inline constexpr Cycles kKeyboardHandler = 150;
// INT 08h: the tick count, the midnight test, the motor timeout.
inline constexpr Cycles kTimerHandler = 80;

// DOS, beyond its entry: finding a name in the directory's sector once it
// is in DOS's buffers, following the FAT and the file position for a read,
// and releasing a handle.
inline constexpr Cycles kOpenWork = 3'000;
inline constexpr Cycles kReadWork = 1'500;
inline constexpr Cycles kCloseWork = 1'000;
// A byte copied out of DOS's sector buffer into the caller's memory (REP
// MOVSW: 4 clocks a word).
inline constexpr Cycles kBufferCopyPerByte = 2;
inline constexpr Cycles kConsoleWork = 200;

}  // namespace kn::firmware::cost
