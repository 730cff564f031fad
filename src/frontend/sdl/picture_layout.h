// Where the 4:3 picture goes in the window, and how it is scaled there.
// Pure, so that the rules are tested without a display.
#pragma once

#include <cstdint>

#include "frontend/render/render.h"

namespace kn::frontend::sdl {

// The picture's size at scale 1: the page's size, 4:3. The text screen,
// 720x400, is stretched to the same 4:3 picture, as a monitor shows it.
inline constexpr ScreenSize kPictureSize = {kPlanarWidth, kPlanarHeight};
inline constexpr int kDefaultScale = 2;

// How the picture fills the window: the largest whole multiple of the page
// that fits (crisp, with a border), or as large as the window allows at 4:3.
enum class Scaling : uint8_t { kInteger, kFit };

struct PictureRect {
  int x, y, width, height;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The scale the window opens at: `requested` when given (above 0) and it
// fits in `usable` (the screen less its panels), else the largest whole
// scale that fits, at least 1; by default twice the page when that fits.
int InitialScale(ScreenSize usable, int requested);

// The picture in an output of `output` pixels, centred. Integer: the
// largest whole multiple of the page's size that fits, or when not even one
// fits the largest 4:3 rectangle that does. Fit: the largest 4:3 rectangle.
// The rest is a black border.
PictureRect PictureRectIn(ScreenSize output, Scaling scaling = Scaling::kInteger);

// Crisp scaling of `frame` to `rect`: each pixel is first repeated a whole
// number of times across and down (nearest neighbour), at least as often as
// the picture needs; when that is not the size of the picture exactly, the
// repeated frame is then smoothed down to it, so that no pixel comes out a
// column or row wider than its neighbour and only edges blend.
struct Prescale {
  int across;
  int down;
  bool exact;  // the repeated frame is the picture: no smoothing step
};
Prescale PrescaleFor(ScreenSize frame, PictureRect rect);

}  // namespace kn::frontend::sdl
