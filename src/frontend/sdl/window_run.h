// A whole run in a window: the display, the sound, the machine on the
// host's clock starting at the time of day, the recorders the options ask
// for, the program, and the exit code.
#pragma once

#include <stdexcept>

#include "frontend/headless/headless_run.h"
#include "frontend/options.h"

namespace kn::frontend::sdl {

inline constexpr char kNoDisplayGif[] = "kartolin-notes.gif";
inline constexpr uint32_t kNoDisplayReadingTicks = 54;  // about three seconds

// There is no display to open a window on; what() says why.
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the process exit code. Throws NoDisplay before anything runs.
int RunInWindow(const Options& options, const Program& program);

// The presentation in a window, or without a display headless, the run
// written as kartolin-notes.gif in the current folder (unless --gif names
// another file). Throws OptionsError when that file cannot be written.
int RunWindowOrHeadless(const Options& options);

}  // namespace kn::frontend::sdl
