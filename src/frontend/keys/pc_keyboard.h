// The keyboard as the PC sees it: which keys are down, the bytes each press
// and release sends, and the typematic repeat of the key pressed last.
// Keys of the PC key table come in (a host maps its own key events to them),
// set-1 bytes go out; the host's own key repeat is not used, since a PC
// keyboard repeats by itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "frontend/keys/pc_keys.h"

namespace kn::frontend {

// A PC keyboard's default typematic rate: the first repeat after half a
// second, then 10.9 a second.
inline constexpr int64_t kTypematicDelayNs = 500'000'000;
inline constexpr int64_t kTypematicPeriodNs = 91'743'119;  // 1 s / 10.9

class PcKeyboard {
 public:
  // The key goes down at host time `now_ns`: the bytes it sends, empty for
  // a key already down.
  std::vector<uint8_t> Press(const PcKey& key, int64_t now_ns);
  // What a key that is down sends again as it repeats: its make code;
  // nothing for a key that is up.
  std::vector<uint8_t> Typematic(const PcKey& key) const;
  // The key comes up: the bytes it sends.
  std::vector<uint8_t> Release(const PcKey& key);
  // Every key comes up, as when the window loses the keyboard.
  std::vector<uint8_t> ReleaseAll();

  // When the key pressed last repeats next; none while no key repeats.
  std::optional<int64_t> next_repeat_ns() const;
  // The bytes of a repeat due by `now_ns`, empty when none is due. Repeats
  // missed while the host was busy are skipped, not sent in a burst.
  std::vector<uint8_t> Repeat(int64_t now_ns);

  HeldModifiers held() const;
  bool down(const PcKey& key) const { return keys_.count(&key) != 0; }
  // The key whose repeat next_repeat_ns() gives; null while none repeats.
  const PcKey* repeating() const { return repeating_; }
  // The keys down, in no particular order.
  std::vector<const PcKey*> keys_down() const;

 private:
  std::map<const PcKey*, KeyStrokes> keys_;  // what each key down sent, and will send
  const PcKey* repeating_ = nullptr;
  int64_t next_repeat_ns_ = 0;
};

}  // namespace kn::frontend
