// Reading keys, key strings, and the keyboard hook.
#include "console/keys.h"

#include <algorithm>

#include "console/runtime_timing.h"
#include "errors/runtime_error.h"
#include "firmware/bios_data_area.h"
#include "firmware/keyboard_layout.h"
#include "hardware/ports.h"

namespace kn::console {
namespace {

inline constexpr uint8_t kExtendedMarker = 0x00;
// Character codes that the enhanced keyboard's BIOS gives its grey keys.
inline constexpr uint8_t kGreyKeyCode = 0xE0;
inline constexpr uint8_t kGreyKeyCodeAlt = 0xF0;
// Port 60h bytes from here up are break codes or the E0h/E1h prefixes.
inline constexpr uint8_t kFirstNonMakeCode = 0x80;
inline constexpr int32_t kLastCharCode = 255;
// Model bytes of machines whose BIOS reports the enhanced keyboard truly.
inline constexpr uint8_t kLastModernModel = 0xFC;
inline constexpr uint8_t kXtModel = 0xFE;

KeyString KeyStringOf(uint16_t word, bool enhanced) {
  auto ch = static_cast<uint8_t>(word);
  auto scan = static_cast<uint8_t>(word >> 8);
  bool grey = enhanced && (ch == kGreyKeyCode || ch == kGreyKeyCodeAlt) && scan != 0;
  if (ch != 0 && !grey) return KeyString(1, static_cast<char>(ch));
  // Extended keys, and Ctrl-Break as 00h 00h.
  return KeyString{static_cast<char>(kExtendedMarker), static_cast<char>(scan)};
}

}  // namespace

KeyString CharString(int32_t code, errors::CallSite where) {
  if (code < 0 || code > kLastCharCode) {
    errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  }
  return KeyString(1, static_cast<char>(code));
}

std::strong_ordering CompareStrings(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    auto x = static_cast<uint8_t>(a[i]);
    auto y = static_cast<uint8_t>(b[i]);
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

void Keys::Start() {
  uint8_t status = machine_.bda().Get(firmware::bda::kKeyboardStatus);
  uint8_t model = machine_.memory().Read8(firmware::kModelByte);
  enhanced_keyboard_ = (status & firmware::kbstatus::kEnhanced) != 0 &&
                       (model <= kLastModernModel || model == kXtModel);

  old_keyboard_ = machine_.GetVector(firmware::kKeyboardVector);
  machine_.SetVector(firmware::kKeyboardVector,
                     machine_.InstallHandler([this] { OnKeyboardInterrupt(); }));
}

void Keys::RemoveHooks() {
  machine_.SetVector(firmware::kKeyboardVector, old_keyboard_);
  RemoveTickHook();
}

KeyString Keys::ReadKey() {
  machine_.Spend(ServiceCost(0) + kTemporaryStringWork);
  firmware::BiosKeyboard& keyboard = machine_.keyboard();
  if (!look_ahead_) {
    if (!keyboard.CheckKey(enhanced_keyboard_)) return {};
    look_ahead_ = keyboard.ReadKey(enhanced_keyboard_);
  }
  uint16_t word = *look_ahead_;
  look_ahead_.reset();
  return KeyStringOf(word, enhanced_keyboard_);
}

void Keys::OnKeyboardInterrupt() {
  if (pause_flag_) {
    uint8_t byte = machine_.In8(hardware::ports::kKeyboardData);
    if (byte < kFirstNonMakeCode) {
      countdown_running_ = false;
      pause_flag_ = false;
    }
  }
  machine_.CallFar(old_keyboard_);
}

}  // namespace kn::console
