// Clocks of the 386's instructions in real mode, as Intel's 80386
// Programmer's Reference Manual lists them, for the work that routines
// count between their accesses: register arithmetic, loads and stores of
// plain memory (cached, no wait states), jumps and calls. The accesses to
// video memory and ports cost their bus cycles on their own (bus_timing.h).
#pragma once

#include "hardware/clock.h"

namespace kn::hardware::cpu {

inline constexpr Cycles kMovRegReg = 2;  // also MOV reg,imm
inline constexpr Cycles kMovRegMem = 4;
inline constexpr Cycles kAlu = 2;        // ADD, SUB, AND, OR, XOR, CMP, INC, DEC on registers
inline constexpr Cycles kShift = 3;      // SHL, SHR, ROL, ROR by an immediate or CL
inline constexpr Cycles kMul16 = 22;     // MUL r16, at most
inline constexpr Cycles kJumpTaken = 7;  // Jcc taken, JMP short (plus the next instruction's fetch)
inline constexpr Cycles kJumpNotTaken = 3;
inline constexpr Cycles kLoop = 11;
inline constexpr Cycles kPush = 2;
inline constexpr Cycles kPop = 4;
inline constexpr Cycles kCallFar = 17;
inline constexpr Cycles kRetFar = 18;
inline constexpr Cycles kLodsb = 5;
inline constexpr Cycles kRepPerByte = 4;  // REP MOVSB, each byte beyond the bus cycles

// A far call with `arguments` 16-bit arguments on the stack, as compiled
// BASIC calls its routines: each argument loaded and pushed, CALL FAR, the
// routine's frame (PUSH BP, MOV BP,SP, each argument loaded), and POP BP
// and the RET FAR that drops the arguments.
constexpr Cycles FarCall(int arguments) {
  auto n = static_cast<Cycles>(arguments);
  return n * (kMovRegMem + kPush) + kCallFar + kPush + kMovRegReg + n * kMovRegMem + kPop + kRetFar;
}

}  // namespace kn::hardware::cpu
