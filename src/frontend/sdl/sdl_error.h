// A failure of SDL, with SDL's own account of it.
#pragma once

#include <stdexcept>
#include <string>

namespace kn::frontend::sdl {

class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SdlError: `what` failed, and SDL's last error says why.
[[noreturn]] void ThrowSdlError(const std::string& what);

}  // namespace kn::frontend::sdl
