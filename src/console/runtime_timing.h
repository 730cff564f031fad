// What the console services cost the reference PC around the BIOS and DOS
// calls they make (which cost their own time): the call from the compiled
// script and the runtime's own work, counted from the 386's instruction
// timings. The figures are estimates; docs/architecture.md says how.
#pragma once

#include <cstddef>

#include "hardware/clock.h"
#include "hardware/cpu_timing.h"

namespace kn::console {

namespace cpu = hardware::cpu;

// A service called with `arguments` values: the far call, the runtime's
// checks of its arguments and state (about twenty register instructions
// and jumps).
constexpr hardware::Cycles ServiceCost(int arguments) {
  return cpu::FarCall(arguments) + 15 * cpu::kAlu + 5 * cpu::kJumpNotTaken;
}

// Printing: each character's bytes into text memory (the stores cost
// their bus cycles), the column test, the next character (LODSB).
inline constexpr hardware::Cycles kPrintedCharacterWork =
    cpu::kLodsb + 2 * cpu::kAlu + cpu::kJumpNotTaken;
// A temporary string of the runtime's, made and released: its string space
// management (an estimate: forty register instructions). A key string is
// one.
inline constexpr hardware::Cycles kTemporaryStringWork = 40 * cpu::kAlu;
// A working copy of a constant text: a temporary string, and a REP MOVSB
// of the characters.
constexpr hardware::Cycles WorkingCopyCost(size_t characters) {
  return kTemporaryStringWork + characters * cpu::kRepPerByte;
}
// Beep's duration in single precision, times 22 and rounded: floating
// point without a coprocessor, emulated by the runtime (an estimate of a
// few hundred instructions).
inline constexpr hardware::Cycles kBeepArithmetic = 3'000;
// The sound driver's interrupt: its counters and the queue, beyond its
// port writes.
inline constexpr hardware::Cycles kSoundInterruptWork = 20 * cpu::kAlu;

}  // namespace kn::console
