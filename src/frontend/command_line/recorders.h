// The recorders the options ask for (--shots, --log, --gif, --wav), for any
// front end to drive, and the line on standard error that explains a
// run-time error. Each file is opened as the run starts, written to a
// temporary beside it (files::OutputFile) and put in place as the run ends.
#pragma once

#include <memory>

#include "frontend/command_line/options.h"
#include "frontend/run/run_listener.h"

namespace kn::frontend {

// Opens what must be open from the start; throws OptionsError naming the
// option whose file cannot be written (nothing has run).
std::unique_ptr<RunListeners> MakeRecorders(const Options& options);

}  // namespace kn::frontend
