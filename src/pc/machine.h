// The whole emulated PC: the hardware, and the firmware (video and
// keyboard BIOS, BIOS timer, DOS) that runs on it, powered on together.
// Nothing here knows what program runs on it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "firmware/bios_data_area.h"
#include "firmware/bios_keyboard.h"
#include "firmware/bios_timer.h"
#include "firmware/bios_video.h"
#include "firmware/dos.h"
#include "hardware/address.h"
#include "hardware/board.h"
#include "hardware/clock.h"
#include "hardware/wait.h"
#include "pc/host.h"

namespace kn::pc {

struct MachineConfig {
  // How fast the processor works: instant (the work between two poll points
  // takes no time, the machine of the unit tests), the reference PC or a
  // factor of it (what the front ends run by default).
  hardware::Speed speed = hardware::Speed::Instant();
  bool has_planar_mode = true;            // false: an adapter that refuses mode 12h
  std::filesystem::path directory = ".";  // the current directory DOS opens files in
  uint32_t start_tick = 0;                // the BIOS tick count at power-on
  uint8_t dos_major = 5;
  uint8_t dos_minor = 0;
};

class Machine : private hardware::Idler {
 public:
  explicit Machine(MachineConfig config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }

  // The hardware.
  hardware::Memory& memory() { return board_.memory(); }
  hardware::Vga& vga() { return board_.vga(); }
  hardware::Pit& pit() { return board_.pit(); }
  hardware::Pic& pic() { return board_.pic(); }
  hardware::KeyboardController& keyboard_controller() { return board_.keyboard_controller(); }
  hardware::Speaker& speaker() { return board_.speaker(); }
  hardware::Registers& registers() { return board_.registers(); }

  // The firmware, and the variables it keeps at 0040:0000.
  firmware::BiosVideo& video() { return video_; }
  firmware::BiosKeyboard& keyboard() { return keyboard_; }
  firmware::BiosTimer& timer() { return timer_; }
  firmware::Dos& dos() { return dos_; }
  firmware::BiosDataArea& bda() { return bda_; }

  // A view for whoever only looks (the renderer, the recorders): the same
  // parts, const, whose reads have no side effects.
  const hardware::Memory& memory() const { return board_.memory(); }
  const hardware::Vga& vga() const { return board_.vga(); }
  const hardware::Pit& pit() const { return board_.pit(); }
  const hardware::Pic& pic() const { return board_.pic(); }
  const hardware::KeyboardController& keyboard_controller() const {
    return board_.keyboard_controller();
  }
  const hardware::Speaker& speaker() const { return board_.speaker(); }
  const hardware::Registers& registers() const { return board_.registers(); }
  const firmware::BiosVideo& video() const { return video_; }
  const firmware::BiosKeyboard& keyboard() const { return keyboard_; }
  const firmware::BiosTimer& timer() const { return timer_; }
  const firmware::Dos& dos() const { return dos_; }
  const firmware::BiosDataArea& bda() const { return bda_; }

  // Port I/O, interrupts and time, as the board has them.
  void Out8(uint16_t port, uint8_t value) { board_.Out8(port, value); }
  void Out16(uint16_t port, uint16_t value) { board_.Out16(port, value); }
  uint8_t In8(uint16_t port) { return board_.In8(port); }
  hardware::FarPtr InstallHandler(hardware::InterruptHandler handler) {
    return board_.InstallHandler(std::move(handler));
  }
  hardware::FarPtr GetVector(uint8_t number) { return board_.GetVector(number); }
  void SetVector(uint8_t number, hardware::FarPtr target) { board_.SetVector(number, target); }
  void Interrupt(uint8_t number) { board_.Interrupt(number); }
  void CallFar(hardware::FarPtr target) { board_.CallFar(target); }
  void DisableInterrupts() { board_.DisableInterrupts(); }
  void EnableInterrupts() { board_.EnableInterrupts(); }
  bool interrupts_enabled() const { return board_.interrupts_enabled(); }
  hardware::MachineTime now() const { return board_.now(); }
  hardware::Cycles work_cycles() const { return board_.work_cycles(); }
  hardware::MachineTime NextEventTime() const { return board_.NextEventTime(); }
  void Wait(hardware::WaitKind kind) { board_.Wait(kind); }
  void RunUntil(hardware::MachineTime time) { board_.RunUntil(time); }
  void Spend(hardware::Cycles cycles) { board_.Spend(cycles); }
  void SpendPolling(hardware::Cycles cycles) { board_.SpendPolling(cycles); }
  void Poll() { board_.Poll(); }
  uint64_t Activity() const { return board_.Activity(); }

  // The host idles at every poll point; without one the clock jumps to the
  // next event.
  void SetHost(Host* host) { host_ = host; }

 private:
  hardware::MachineTime Idle(const hardware::PollPoint& point) override;
  void Work(hardware::MachineTime now) override;

  MachineConfig config_;
  hardware::Board board_{config_.speed};
  firmware::BiosDataArea bda_{board_.memory()};
  firmware::BiosVideo video_;
  firmware::BiosKeyboard keyboard_;
  firmware::BiosTimer timer_;
  firmware::Dos dos_;
  Host* host_ = nullptr;
  uint64_t keys_taken_at_last_wait_ = 0;
};

}  // namespace kn::pc
