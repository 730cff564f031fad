#include "frontend/sdl/sdl_error.h"

#include <SDL.h>

namespace kn::frontend::sdl {

void ThrowSdlError(const std::string& what) {
  std::string why = SDL_GetError();
  throw SdlError(why.empty() ? what : what + ": " + why);
}

}  // namespace kn::frontend::sdl
