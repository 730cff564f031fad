#include "frontend/sdl/desktop.h"

#include <SDL_syswm.h>

#include <filesystem>
#include <string>
#include <string_view>

#if defined(KN_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace kn::frontend::sdl {
namespace {

#if defined(KN_HAVE_X11)
// Xlib's default handler ends the process on an error; a window named by a
// window manager that has gone is no reason to.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/) {
  return 0;
}

// The window that a window manager names in `property` of `window`; None
// when there is none.
::Window NamedWindow(Display* display, ::Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = None;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = *reinterpret_cast<::Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

// The X display and window of an SDL window on X11; false on any other.
bool X11Of(SDL_Window* window, Display*& display, ::Window& x_window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  x_window = info.info.x11.window;
  return true;
}
#endif

// Where Linux keeps its graphics devices: the DRM nodes, and NVIDIA's own.
inline constexpr std::string_view kDrmDirectory = "/dev/dri";
inline constexpr std::string_view kNvidiaDevice = "/dev/nvidiactl";

}  // namespace

bool HasWindowManager(SDL_Window* window) {
#if defined(KN_HAVE_X11)
  Display* display = nullptr;
  ::Window x_window = None;
  if (!X11Of(window, display, x_window)) return true;
  // A window manager that follows the EWMH names a window of its own on the
  // root window, and that window names itself.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  XSync(display, False);
  auto* previous = XSetErrorHandler(IgnoreXError);
  ::Window named = NamedWindow(display, DefaultRootWindow(display), check);
  bool running = named != None && NamedWindow(display, named, check) == named;
  XSync(display, False);
  XSetErrorHandler(previous);
  return running;
#else
  (void)window;
  return true;
#endif
}

bool PaintBackgroundBlack(SDL_Window* window) {
#if defined(KN_HAVE_X11)
  Display* display = nullptr;
  ::Window x_window = None;
  if (!X11Of(window, display, x_window)) return false;
  XSetWindowBackground(display, x_window, BlackPixel(display, DefaultScreen(display)));
  return true;
#else
  (void)window;
  return false;
#endif
}

bool MayHaveGpu() {
#if defined(__linux__)
  std::error_code error;
  if (std::filesystem::exists(kNvidiaDevice, error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator(kDrmDirectory, error)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("card") || name.starts_with("render")) return true;
  }
  return false;
#else
  return true;
#endif
}

}  // namespace kn::frontend::sdl
