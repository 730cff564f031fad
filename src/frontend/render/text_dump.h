// The text screen as text: the 25 rows of the active page as UTF-8 lines,
// for people and tests that want to read a shot rather than look at it.
#pragma once

#include <string>

#include "pc/machine.h"

namespace kn::frontend {

// 25 lines of 80 characters, each ending in '\n'; trailing blanks kept.
std::string TextDump(const pc::Machine& machine);

}  // namespace kn::frontend
