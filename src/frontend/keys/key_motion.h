// How a key reaches the PC's keyboard from a key list or a host.
#pragma once

#include <cstdint>

namespace kn::frontend {

// kTap: pressed and released at once (a key list's plain or timed NAME).
// kDown, kUp: the key goes down, or comes up. kRepeat: a key held down
// sends its make code again, as a keyboard's typematic repeat does.
enum class KeyMotion : uint8_t { kTap, kDown, kUp, kRepeat };

// Whether the key goes down: a key press, which the key-wait rule and the
// event log hear of.
constexpr bool GoesDown(KeyMotion motion) {
  return motion == KeyMotion::kTap || motion == KeyMotion::kDown;
}

}  // namespace kn::frontend
