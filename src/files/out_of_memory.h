// Running out of memory (an allocation refused under `ulimit -v`, or by a
// full machine), the same in both programs: a message that says so, and an
// exit code of its own. Not 1, which says an output could not be written,
// nor 2, bad input: the input and the disk are not at fault, and a script
// can tell a run that wants more memory from either. The outputs not yet
// complete are abandoned: each file keeps what it had.
#pragma once

#include <string_view>

namespace kn::files {

inline constexpr std::string_view kOutOfMemory = "out of memory";
inline constexpr int kExitOutOfMemory = 4;

}  // namespace kn::files
