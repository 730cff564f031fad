// The one way the front end speaks to the person: a line on standard error,
// after the program's name.
#pragma once

#include <string_view>

namespace kn::frontend {

inline constexpr std::string_view kProgramName = "kartolin-notes";

// Writes "kartolin-notes: MESSAGE" and a new line to standard error, the
// message through files::Printable.
void PrintMessage(std::string_view message);

}  // namespace kn::frontend
