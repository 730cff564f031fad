#include "frontend/sdl/x_connection.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>

#if defined(KN_HAVE_X11)
#include <X11/Xlib.h>
#endif

#include "files/stop_signals.h"
#include "files/temporaries.h"
#include "frontend/run/messages.h"

namespace kn::frontend::sdl {

#if defined(KN_HAVE_X11)
namespace {

// Xlib's handler of a broken connection is one for the whole process and
// takes no data of ours: it tells the watched display by this. (One watch
// at a time.)
std::atomic<Display*> watched_display{nullptr};
XIOErrorHandler previous_handler = nullptr;

}  // namespace

struct XlibHandlers {
  // Called first, for any display of the process. The watched one's loss
  // is told by the run's end; Xlib's own message would only add a second
  // line.
  static int OnInputOutputError(Display* display) {
    if (display == watched_display.load()) return 0;
    // Another connection of SDL's, whose loss Xlib ends the process for as
    // soon as this returns: no orderly end is possible, so the end a second
    // stop signal makes, the files as they were.
    files::RemoveTemporariesNow();
    const std::string name = DisplayString(display);
    PrintMessage("lost the connection to the X display " + name +
                 "; the run ends at once, every file as it was before it");
    return 0;
  }

  // The exit handler of the watched display, whose returning lets the
  // process live on: the loss is noted, and the display's descriptor,
  // which would now be readable for ever (the server's end of the socket
  // is closed), gives way to the pipe's, made readable here: the event
  // wait SDL is in (or about to enter) wakes and returns, without spinning
  // or sleeping on. The host asks no more of SDL's video after that. No
  // event is pushed: SDL would send its wake-up through a second
  // connection to the same lost server, whose failure Xlib ends the
  // process for. A SIGPIPE that a write into the closed socket raised is
  // the loss's, not a request to stop.
  static void OnLoss(Display* display, void* watch) {
    auto* self = static_cast<XConnectionWatch*>(watch);
    dup2(self->idle_read_, ConnectionNumber(display));
    files::StopSignals::WithdrawPipe();
    self->lost_ = true;
    const char wake = 0;
    (void)!write(self->idle_write_, &wake, 1);
  }
};
#endif

XConnectionWatch::XConnectionWatch(SDL_Window* window) {
#if defined(KN_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  idle_read_ = fds[0];
  idle_write_ = fds[1];
  Display* display = info.info.x11.display;
  display_ = display;
  display_name_ = DisplayString(display);
  watched_display = display;
  XSetIOErrorExitHandler(display, XlibHandlers::OnLoss, this);
  previous_handler = XSetIOErrorHandler(XlibHandlers::OnInputOutputError);
#else
  (void)window;
#endif
}

XConnectionWatch::~XConnectionWatch() {
#if defined(KN_HAVE_X11)
  if (display_ == nullptr) return;
  XSetIOErrorHandler(previous_handler);
  if (!lost()) XSetIOErrorExitHandler(static_cast<Display*>(display_), nullptr, nullptr);
  watched_display = nullptr;
  close(idle_read_);
  close(idle_write_);
#endif
}

std::string XConnectionWatch::LossMessage() const {
  return "lost the connection to the X display " + display_name_ +
         " (the X server ended, or the display was closed); the run ends";
}

}  // namespace kn::frontend::sdl
