// The emulated PC: memory, VGA, timer, interrupt controller, keyboard,
// speaker, the BIOS and DOS, and the one clock they share. Nothing here
// knows what program runs on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/address.h"
#include "platform/bios_keyboard.h"
#include "platform/bios_timer.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard_controller.h"
#include "platform/memory.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/speaker.h"
#include "platform/vga.h"

namespace kn::platform {

struct MachineConfig {
  bool has_planar_mode = true;            // false: an adapter that refuses mode 12h
  std::filesystem::path directory = ".";  // the current directory DOS opens files in
  uint32_t start_tick = 0;                // the BIOS tick count at power-on
  uint8_t dos_major = 5;
  uint8_t dos_minor = 0;
};

// The registers that a handler reached through an interrupt vector takes its
// arguments in and leaves its results in.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

using InterruptHandler = std::function<void()>;

class Machine {
 public:
  explicit Machine(MachineConfig config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  Vga& vga() { return vga_; }
  Pit& pit() { return pit_; }
  Pic& pic() { return pic_; }
  KeyboardController& keyboard_controller() { return keyboard_controller_; }
  Speaker& speaker() { return speaker_; }
  BiosVideo& video() { return video_; }
  BiosKeyboard& keyboard() { return keyboard_; }
  BiosTimer& timer() { return timer_; }
  Dos& dos() { return dos_; }
  Registers& registers() { return registers_; }

  // Port I/O.
  void Out8(uint16_t port, uint8_t value);
  void Out16(uint16_t port, uint16_t value);
  uint8_t In8(uint16_t port);

  // Interrupt vectors hold far pointers; a far pointer that the machine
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
  MachineTime now() const { return now_; }
  MachineTime NextEventTime() const;
  // A poll point: the host idles as it sees fit, then every interrupt due
  // by the time it returns is delivered in time order.
  void Wait(WaitKind kind);
  // Delivers every event due at or before `time`, then sets the clock there.
  void RunUntil(MachineTime time);
  void SetHost(Host* host) { host_ = host; }

  // Grows with everything the program does that a person could see or that
  // involves DOS; a wait with no growth since the last one continues it.
  uint64_t Activity() const;
  void NoteServiceCall() { ++service_calls_; }

 private:
  void DeliverInterrupts();
  MachineTime NextKeyboardTime() const;

  MachineConfig config_;
  Vga vga_;
  Memory memory_;
  Speaker speaker_;
  Pit pit_;
  Pic pic_;
  KeyboardController keyboard_controller_;
  BiosVideo video_;
  BiosKeyboard keyboard_;
  BiosTimer timer_;
  Dos dos_;
  Registers registers_;

  std::unordered_map<uint32_t, InterruptHandler> handlers_;
  uint16_t next_handler_offset_ = 0;
  bool interrupts_enabled_ = true;
  int interrupt_depth_ = 0;

  MachineTime now_ = 0;
  Host* host_ = nullptr;
  uint64_t service_calls_ = 0;
  uint64_t last_wait_activity_ = ~uint64_t{0};
  WaitKind last_wait_kind_ = WaitKind::kTime;
  uint16_t last_wait_keyboard_head_ = 0;
};

}  // namespace kn::platform
