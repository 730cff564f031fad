// A whole run without a window: the machine on the virtual clock, the key
// script, and the recorders the options ask for.
#pragma once

#include "files/stop_signals.h"
#include "frontend/command_line/options.h"
#include "frontend/run/program.h"

namespace kn::frontend {

// Returns the process exit code (see RunDriver::Run); throws OptionsError
// when a recorder's file cannot be opened. Messages go to standard error.
// `signals`, when given, end the run the orderly way.
int RunHeadless(const Options& options, const Program& program, const files::StopSignals* signals);

}  // namespace kn::frontend
