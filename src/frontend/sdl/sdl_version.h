// The SDL the program runs with, for --version.
#pragma once

#include <string>

namespace kn::frontend::sdl {

// "SDL 2.26.5 (built with 2.26.5)": the library loaded, and the one built against.
std::string SdlVersionText();

}  // namespace kn::frontend::sdl
