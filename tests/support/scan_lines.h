// Sets of scan lines written out for the tests' expectations and messages.
#pragma once

#include <string>

#include "hardware/vga_changes.h"

namespace kn::test {

// Runs of neighbouring lines as "first-last", single lines as their number,
// separated by spaces: "1-479", "32-63 100"; "none" for the empty set.
std::string ScanLinesText(const hardware::ScanLines& lines);

}  // namespace kn::test
