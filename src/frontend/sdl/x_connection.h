// The window's connection to its X display, which can break under the run:
// the X server ends, or the display it served is closed. Xlib's own handler
// would then print "X connection to :N broken" and exit at once, the
// outputs unfinished and their temporaries left behind. Watched, the loss
// is only noted (XSetIOErrorExitHandler lets the process live on), and the
// window's host ends the run the way a stop signal does: through the
// program's exit procedure, every output completed, with a message that
// names the display, exit code 1.
//
// After the loss nothing more may be asked of SDL's video: its X calls
// return at once, but some of its waits for an answer would wait forever.
#pragma once

#include <atomic>
#include <string>

struct SDL_Window;

namespace kn::frontend::sdl {

class XConnectionWatch {
 public:
  // Watches the X connection of SDL's `window`; on any other display
  // (Wayland's, say) it does nothing and is never lost. One at a time.
  explicit XConnectionWatch(SDL_Window* window);
  ~XConnectionWatch();
  XConnectionWatch(const XConnectionWatch&) = delete;
  XConnectionWatch& operator=(const XConnectionWatch&) = delete;

  bool lost() const { return lost_.load(); }
  // What the person is told of the loss.
  std::string LossMessage() const;

 private:
  // Xlib's handlers (x_connection.cc), which note the loss here.
  friend struct XlibHandlers;

  void* display_ = nullptr;  // Xlib's Display, when on X
  std::string display_name_;
  std::atomic<bool> lost_{false};
  // A pipe whose read end stands in for the lost display's descriptor.
  int idle_read_ = -1;
  int idle_write_ = -1;
};

}  // namespace kn::frontend::sdl
