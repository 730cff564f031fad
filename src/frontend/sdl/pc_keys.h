// The keys of a US 101/102-key PC keyboard as SDL names them, and the set-1
// bytes the keyboard sends for each: make and break codes, E0h before the
// enhanced keyboard's grey keys, and the odd sequences of Pause and Print
// Screen.
#pragma once

#include <SDL_scancode.h>

#include <optional>

#include "frontend/key_names.h"

namespace kn::frontend::sdl {

// The Shift, Ctrl and Alt keys held down, as the keyboard itself knows
// them: a few keys send other bytes while these are down.
struct HeldModifiers {
  bool left_shift = false;
  bool right_shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the keyboard sends when the key goes down and when it comes up,
// with `held` down at the press; none for keys the PC keyboard lacks.
std::optional<KeyStrokes> StrokesOf(SDL_Scancode scancode, HeldModifiers held);

}  // namespace kn::frontend::sdl
