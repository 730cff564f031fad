// What the window learns of the desktop it opens on: whether a window
// manager runs there (which makes full screen for SDL), and whether the
// computer may have a GPU to draw with at all; and what it asks of it: a
// black background.
#pragma once

#include <SDL_video.h>

namespace kn::frontend::sdl {

// False only on an X display that no window manager serves (such as a bare
// Xvfb): there a window is placed and sized by itself.
bool HasWindowManager(SDL_Window* window);

// False when the computer has no graphics device that OpenGL could draw
// with: then OpenGL would only run on the processor.
bool MayHaveGpu();

// Asks the display to fill the window with black wherever nothing has been
// drawn (an X window's background, which the X server paints when the
// window is shown or uncovered); false where it cannot be asked.
bool PaintBackgroundBlack(SDL_Window* window);

}  // namespace kn::frontend::sdl
