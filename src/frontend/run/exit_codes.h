// The exit codes of kartolin-notes beyond the program's own (0 and 255).
#pragma once

#include "files/out_of_memory.h"

namespace kn::frontend {

inline constexpr int kExitFailure = 1;     // a file could not be written during the run
inline constexpr int kExitBadOptions = 2;  // nothing ran
inline constexpr int kExitStopped = 3;     // the host stopped the run: it would wait forever
inline constexpr int kExitOutOfMemory = files::kExitOutOfMemory;  // the same as kartolin's

}  // namespace kn::frontend
