// The hardware of the PC: memory, VGA, timer, interrupt controller,
// keyboard controller and speaker, the one clock they share, the
// processor's registers and interrupt flag, and the dispatch of interrupts
// through the vector table. No firmware lives here: the BIOS and DOS are
// handlers that the layer above installs.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "hardware/address.h"
#include "hardware/clock.h"
#include "hardware/keyboard_controller.h"
#include "hardware/memory.h"
#include "hardware/pic.h"
#include "hardware/pit.h"
#include "hardware/speaker.h"
#include "hardware/vga.h"
#include "hardware/wait.h"

namespace kn::hardware {

// The registers that a handler reached through an interrupt vector takes its
// arguments in and leaves its results in.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

using InterruptHandler = std::function<void()>;

class Board {
 public:
  // Work costs its time at `speed` (pc::MachineConfig chooses it).
  explicit Board(Speed speed);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  Memory& memory() { return memory_; }
  Vga& vga() { return vga_; }
  Pit& pit() { return pit_; }
  Pic& pic() { return pic_; }
  KeyboardController& keyboard_controller() { return keyboard_controller_; }
  Speaker& speaker() { return speaker_; }
  Registers& registers() { return registers_; }
  // The same, to look at only.
  const Memory& memory() const { return memory_; }
  const Vga& vga() const { return vga_; }
  const Pit& pit() const { return pit_; }
  const Pic& pic() const { return pic_; }
  const KeyboardController& keyboard_controller() const { return keyboard_controller_; }
  const Speaker& speaker() const { return speaker_; }
  const Registers& registers() const { return registers_; }

  // Port I/O.
  void Out8(uint16_t port, uint8_t value);
  void Out16(uint16_t port, uint16_t value);
  uint8_t In8(uint16_t port);

  // Interrupt vectors hold far pointers; a far pointer that the board
  // handed out for a handler runs that handler. Any other pointer is taken
  // as an IRET.
  FarPtr InstallHandler(InterruptHandler handler);
  FarPtr GetVector(uint8_t number);
  void SetVector(uint8_t number, FarPtr target);
  void Interrupt(uint8_t number);  // INT n
  void CallFar(FarPtr target);     // a handler chaining to the one it replaced

  // The processor's interrupt flag (CLI/STI).
  void DisableInterrupts() { interrupts_enabled_ = false; }
  void EnableInterrupts() { interrupts_enabled_ = true; }
  bool interrupts_enabled() const { return interrupts_enabled_; }

  // Time.
  MachineTime now() const { return clock_.now(); }
  // What the work so far has cost, in cycles of the reference PC.
  Cycles work_cycles() const { return clock_.spent(); }
  MachineTime NextEventTime() const;
  // Work: the processor spends `cycles` of the reference PC; the clock moves
  // on by their time at the machine's speed. Interrupts that fall due
  // meanwhile wait for the next poll point.
  void Spend(Cycles cycles) { clock_.Spend(cycles); }
  // Long work that interrupts come through on a PC (a REP string
  // instruction, the BIOS waiting for the disk): spent in slices, each
  // followed by a poll point.
  void SpendPolling(Cycles cycles);
  // A poll point in the middle of work: the idler hears of the time, then
  // every interrupt that has fallen due is delivered, in time order. Inside
  // an interrupt handler it does nothing (the handler's return is one).
  void Poll();
  // A poll point where the program waits: the idler says how far the clock
  // may run, then every interrupt due by then is delivered in time order.
  void Wait(WaitKind kind);
  // Delivers every event due at or before `time`, then sets the clock there
  // (or leaves it where work has taken it, when that is later).
  void RunUntil(MachineTime time);
  void SetIdler(Idler* idler) { idler_ = idler; }

  // A BIOS or DOS service is called: a poll point, then the cost of its
  // entry and of its work.
  void ServiceCall(Cycles cost);

  // Grows with everything the program does that a person could see or that
  // involves a BIOS or DOS service; a wait with no growth since the last
  // one continues it.
  uint64_t Activity() const;

 private:
  void DeliverInterrupts();
  void Dispatch(FarPtr target);
  MachineTime NextKeyboardTime() const;

  Clock clock_;
  Vga vga_;
  Memory memory_;
  Speaker speaker_;
  Pit pit_;
  Pic pic_;
  KeyboardController keyboard_controller_;
  Registers registers_;

  std::unordered_map<uint32_t, InterruptHandler> handlers_;
  uint16_t next_handler_offset_;
  bool interrupts_enabled_ = true;
  int interrupt_depth_ = 0;

  Idler* idler_ = nullptr;
  MachineTime told_idler_ = 0;  // the time the idler last heard of
  uint64_t service_calls_ = 0;
  uint64_t last_wait_activity_ = ~uint64_t{0};
  WaitKind last_wait_kind_ = WaitKind::kTime;
};

}  // namespace kn::hardware
