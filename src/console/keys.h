// Keys and the pause: ReadKey never waits; keys come as strings of one
// byte (a character) or two (00h and a scan code). The keyboard hook sits
// in front of the BIOS keyboard handler and ends a pause at any key press;
// the tick hook counts a timed pause down. Both hooks only ever clear the
// flags that the pause sets.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "errors/runtime_error.h"
#include "hardware/address.h"
#include "pc/machine.h"

namespace kn::console {

// A key as ReadKey and CharString give it: 0 to 2 bytes.
using KeyString = std::string;

// The one-character string of a code 0 to 255; any other code is run-time
// error 5 naming `where`.
KeyString CharString(int32_t code, errors::CallSite where = errors::CallSite::Here());
// Byte by byte as unsigned numbers; without a difference the shorter string
// is the smaller.
std::strong_ordering CompareStrings(std::string_view a, std::string_view b);

class Keys {
 public:
  explicit Keys(pc::Machine& machine) : machine_(machine) {}
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;

  // Start-up: the enhanced-keyboard flag, then the keyboard hook.
  void Start();
  // The end of the run: the keyboard hook and the tick hook removed.
  void RemoveHooks();

  KeyString ReadKey();  // never waits: empty when no key is waiting
  // Waits `seconds` or until a key is pressed; 0 (or a value out of range)
  // waits for a key only (pause.cc).
  void Pause(int32_t seconds);

  bool enhanced_keyboard() const { return enhanced_keyboard_; }

 private:
  void OnKeyboardInterrupt();
  void InstallTickHook();
  void RemoveTickHook();
  void SetUserTickVector(hardware::FarPtr handler);
  void OnUserTick();

  pc::Machine& machine_;
  hardware::FarPtr old_keyboard_;
  hardware::FarPtr old_user_tick_;
  bool tick_hook_installed_ = false;
  bool enhanced_keyboard_ = false;
  std::optional<uint16_t> look_ahead_;  // a key taken from the BIOS, not yet handed out
  bool pause_flag_ = false;
  bool countdown_running_ = false;
  uint32_t countdown_ = 0;
};

}  // namespace kn::console
