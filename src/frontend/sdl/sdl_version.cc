#include "frontend/sdl/sdl_version.h"

#include <SDL.h>

namespace kn::frontend::sdl {
namespace {

std::string Text(const SDL_version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

}  // namespace

std::string SdlVersionText() {
  SDL_version running;
  SDL_GetVersion(&running);
  SDL_version built;
  SDL_VERSION(&built);
  return "SDL " + Text(running) + " (built with " + Text(built) + ")";
}

}  // namespace kn::frontend::sdl
