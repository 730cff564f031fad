// A whole run in a window: the display, the sound, the machine on the
// host's clock starting at the time of day, the recorders the options ask
// for, the program, and the exit code.
#pragma once

#include <stdexcept>

#include "files/stop_signals.h"
#include "frontend/command_line/options.h"
#include "frontend/run/program.h"

namespace kn::frontend::sdl {

// There is no display to open a window on; what() says why.
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the process exit code (see RunDriver::Run). `signals`, when
// given, end the run the orderly way, and so does the loss of the
// display's connection (exit code 1). Throws NoDisplay before anything
// runs, and OptionsError when a recorder's file cannot be opened.
int RunInWindow(const Options& options, const Program& program, const files::StopSignals* signals);

}  // namespace kn::frontend::sdl
