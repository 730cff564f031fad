// Loaded into the window program with LD_PRELOAD by the window
// measurements: appends the wall-clock time (CLOCK_REALTIME, in
// nanoseconds) of every presented frame, one a line, to the file named by
// KN_PRESENT_LOG. The program itself is not changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

namespace {

using PresentFunction = void (*)(SDL_Renderer*);

PresentFunction RealPresent() {
  return reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
}

int OpenLog() {
  const char* path = std::getenv("KN_PRESENT_LOG");
  if (path == nullptr || *path == '\0') return -1;
  return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void NoteNow(int fd) {
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%lld%09ld\n",
                                   static_cast<long long>(now.tv_sec), now.tv_nsec);
  if (length <= 0) return;
  // A failed note only leaves a gap in the log; there is no one to tell.
  if (write(fd, line, static_cast<size_t>(length)) < 0) return;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  // Looked up once; a preloaded library has no other place to keep them.
  static const PresentFunction real = RealPresent();
  static const int log = OpenLog();
  if (real != nullptr) real(renderer);
  if (log >= 0) NoteNow(log);
}
