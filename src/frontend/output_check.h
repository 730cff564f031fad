// Checks, before anything runs, that every file the run is to write can be
// written: the shots folder can be made and written into, the log, WAV and
// GIF files can be opened for writing.
#pragma once

#include "frontend/options.h"

namespace kn::frontend {

// Throws OptionsError naming the first path that cannot be written.
void CheckOutputs(const Options& options);

}  // namespace kn::frontend
