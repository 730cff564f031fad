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

// A static object of each program, made before every other (init_priority):
// until main begins, a failed allocation cannot be thrown to anyone who
// would catch it (the C++ runtime would end the process with SIGABRT), so it
// prints "PROGRAM: out of memory" and exits at once; nothing is open yet.
class OutOfMemoryBeforeMain {
 public:
  explicit OutOfMemoryBeforeMain(const char* program) noexcept;
};

// At the start of main: from here a failed allocation throws std::bad_alloc,
// and the memory held in reserve since then is given back first, so that the
// throw itself and the handlers that abandon the outputs have room.
void ThrowWhenOutOfMemory();

// The same for an allocation of C code that failed (libpng's): gives back
// the reserve and throws std::bad_alloc.
[[noreturn]] void ThrowOutOfMemory();

}  // namespace kn::files
