#include "frontend/sdl/x_connection.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#if defined(KN_HAVE_X11)
#include <X11/Xlib.h>
#endif

#include "files/temporaries.h"
#include "frontend/run/messages.h"

namespace kn::frontend::sdl {
namespace {

#if defined(KN_HAVE_X11)
// Xlib's handler of a broken connection is one for the whole process and
// takes no data of ours: it finds the watch here.
std::atomic<Display*> watched_display{nullptr};
#endif

}  // namespace

XConnectionWatch::XConnectionWatch(SDL_Window* window) {
#if defined(KN_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  idle_read_ = fds[0];
  idle_write_ = fds[1];
  display_ = info.info.x11.display;
  display_name_ = DisplayString(display_);
  watched_display = display_;
  XSetIOErrorExitHandler(display_, OnLoss, this);
  previous_handler_ = XSetIOErrorHandler(OnInputOutputError);
#else
  (void)window;
#endif
}

XConnectionWatch::~XConnectionWatch() {
#if defined(KN_HAVE_X11)
  if (display_ == nullptr) return;
  XSetIOErrorHandler(previous_handler_);
  if (!lost()) XSetIOErrorExitHandler(display_, nullptr, nullptr);
  watched_display = nullptr;
  close(idle_read_);
  close(idle_write_);
#endif
}

std::string XConnectionWatch::LossMessage() const {
  return "lost the connection to the X display " + display_name_ +
         " (the X server ended, or the display was closed); the run ends";
}

#if defined(KN_HAVE_X11)
// Called first, for any display of the process. The watched one's loss is
// told by the run's end; Xlib's own message would only add a second line.
int XConnectionWatch::OnInputOutputError(Display* display) {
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

// The exit handler of the watched display: the loss is noted, and its
// descriptor, which would now be readable for ever (the server's end of the
// socket is closed), gives way to one that never is, so that the event wait
// SDL is in sleeps out its time instead of spinning.
void XConnectionWatch::OnLoss(Display* display, void* watch) {
  auto* self = static_cast<XConnectionWatch*>(watch);
  dup2(self->idle_read_, ConnectionNumber(display));
  self->lost_ = true;
}
#else
int XConnectionWatch::OnInputOutputError(_XDisplay* /*display*/) {
  return 0;
}
void XConnectionWatch::OnLoss(_XDisplay* /*display*/, void* /*watch*/) {}
#endif

}  // namespace kn::frontend::sdl
