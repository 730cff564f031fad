// Draws the ImageRecord held in a picture array onto the planar page,
// combined with what is there by one of five actions.
#pragma once

#include <cstdint>

#include "console/graphics_window.h"
#include "errors/runtime_error.h"
#include "pc/machine.h"
#include "pictures/picture_array.h"

namespace kn::pictures {

// Action codes.
inline constexpr uint16_t kActionOr = 0;
inline constexpr uint16_t kActionAnd = 1;
inline constexpr uint16_t kActionInvertedReplace = 2;
inline constexpr uint16_t kActionReplace = 3;
inline constexpr uint16_t kActionXor = 4;

// Puts the picture's top-left pixel at (x, y). Raises error 5 (illegal
// function call) before anything is drawn when the screen is in text mode,
// when the picture does not fit the window at (x, y), when the record is
// larger than its array, or for an action code other than the five.
// Leaves the default register state, with read map select at plane 3.
void PutImage(pc::Machine& machine, const console::GraphicsWindow& window, int16_t x, int16_t y,
              const PictureArray& picture, uint16_t action,
              errors::CallSite where = errors::CallSite::Here());

}  // namespace kn::pictures
