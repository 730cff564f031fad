// The keyboard as the PC sees it: which keys are down, the bytes each press
// and release sends, and the typematic repeat of the key pressed last.
// Host key events come in, set-1 bytes go out; the host's own key repeat is
// not used, since a PC keyboard repeats by itself.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "frontend/key_names.h"
#include "frontend/sdl/pc_keys.h"

namespace kn::frontend::sdl {

// A PC keyboard's default typematic rate: the first repeat after half a
// second, then 10.9 a second.
inline constexpr int64_t kTypematicDelayNs = 500'000'000;
inline constexpr int64_t kTypematicPeriodNs = 91'743'119;  // 1 s / 10.9

class PcKeyboard {
 public:
  // The key goes down at host time `now_ns`: the bytes it sends, empty for
  // a key the PC keyboard lacks or one already down.
  std::vector<uint8_t> Press(SDL_Scancode scancode, int64_t now_ns);
  // The key comes up: the bytes it sends.
  std::vector<uint8_t> Release(SDL_Scancode scancode);
  // Every key comes up, as when the window loses the keyboard.
  std::vector<uint8_t> ReleaseAll();

  // When the key pressed last repeats next; none while no key repeats.
  std::optional<int64_t> next_repeat_ns() const;
  // The bytes of a repeat due by `now_ns`, empty when none is due. Repeats
  // missed while the host was busy are skipped, not sent in a burst.
  std::vector<uint8_t> Repeat(int64_t now_ns);

  HeldModifiers held() const;
  bool down(SDL_Scancode scancode) const { return keys_.count(scancode) != 0; }

 private:
  std::map<SDL_Scancode, KeyStrokes> keys_;  // what each key down sent, and will send
  std::optional<SDL_Scancode> repeating_;
  int64_t next_repeat_ns_ = 0;
};

}  // namespace kn::frontend::sdl
