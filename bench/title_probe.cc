// Times a program from its start to the moment its title is on the screen,
// looking at the X display as a person would, so that any program can be
// timed the same way, whatever draws its window:
//   kn_title_probe [--cpu N] [--settle-ms MS] [--timeout-ms MS] [--output FILE]
//                  -- PROGRAM [ARGS...]
// Waits MS milliseconds (default 300) for the display to be idle, then
// starts PROGRAM (on core N when given; its output to FILE, or nowhere) and
// looks at the screen every
// millisecond until the window that appears shows something bright where the
// title's line stands on an 80x25 text screen: row 3, columns 28 to 42.
// Prints two figures in milliseconds after the start, "TITLE MAPPED" (when
// the title was seen, when the window was first shown), then ends the
// program (SIGTERM, SIGKILL after a while) and waits for it. Exit code 1:
// the program ended, or no title came within the time-out.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill is POSIX
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

// The title's place on the text screen, in cells of an 80x25 screen: the
// window's picture is that screen at whatever size the program shows it.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kTitleRow = 3;
inline constexpr int kTitleFirstColumn = 28;
inline constexpr int kTitleEndColumn = 43;
// A channel at least this bright is text, not a black screen or its noise.
inline constexpr unsigned kBright = 0x40;
// Smaller windows are not the program's picture.
inline constexpr int kMinWindowSide = 64;
inline constexpr int64_t kPollNs = 1'000'000;
inline constexpr int64_t kNsPerMs = 1'000'000;
inline constexpr int kStopWaitMs = 3000;

struct Settings {
  const char* output = "/dev/null";
  int cpu = -1;
  int settle_ms = 300;
  int timeout_ms = 15000;
  char** program = nullptr;
};

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void SleepUntil(int64_t ns) {
  timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
  }
}

// A window that went away between two requests is no error of ours.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/) {
  return 0;
}

bool ParseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") {
      if (i + 1 >= argc) return false;
      settings.program = argv + i + 1;
      return true;
    }
    if (i + 1 >= argc) return false;
    const char* text = argv[++i];
    int value = std::atoi(text);
    if (arg == "--output") {
      settings.output = text;
    } else if (arg == "--cpu") {
      settings.cpu = value;
    } else if (arg == "--settle-ms") {
      settings.settle_ms = value;
    } else if (arg == "--timeout-ms") {
      settings.timeout_ms = value;
    } else {
      return false;
    }
  }
  return false;
}

pid_t Start(const Settings& settings) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int output = open(settings.output, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (output >= 0) {
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    close(output);
  }
  if (settings.cpu >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(settings.cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  execvp(settings.program[0], settings.program);
  std::perror(settings.program[0]);
  _exit(127);
}

// The program's window: the topmost shown child of the root window of a
// picture's size; None while there is none.
Window FindWindow(Display* display) {
  Window root = DefaultRootWindow(display), parent = None, found = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return None;
  for (unsigned i = count; i-- > 0 && found == None;) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable && attributes.width >= kMinWindowSide &&
        attributes.height >= kMinWindowSide) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool Bright(unsigned long pixel, const XImage& image) {
  auto channel = [pixel](unsigned long mask) {
    if (mask == 0) return 0u;
    int shift = __builtin_ctzl(mask);
    return static_cast<unsigned>((pixel & mask) >> shift);
  };
  return channel(image.red_mask) >= kBright || channel(image.green_mask) >= kBright ||
         channel(image.blue_mask) >= kBright;
}

// Whether `window` shows something bright in the title's place.
bool ShowsTitle(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return false;
  }
  const int x = attributes.width * kTitleFirstColumn / kColumns;
  const int y = attributes.height * kTitleRow / kRows;
  const int width = attributes.width * kTitleEndColumn / kColumns - x;
  const int height = attributes.height * (kTitleRow + 1) / kRows - y;
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool seen = false;
  for (int row = 0; row < height && !seen; ++row) {
    for (int column = 0; column < width && !seen; ++column) {
      seen = Bright(XGetPixel(image, column, row), *image);
    }
  }
  XDestroyImage(image);
  return seen;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int ms = 0; ms < kStopWaitMs; ++ms) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

double Ms(int64_t ns) {
  return static_cast<double>(ns) / kNsPerMs;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ParseArguments(argc, argv, settings)) {
    std::fprintf(stderr,
                 "usage: kn_title_probe [--cpu N] [--settle-ms MS] [--timeout-ms MS] "
                 "[--output FILE] -- PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "kn_title_probe: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  // The last program's window gone, the server done with it.
  XSync(display, False);
  usleep(static_cast<useconds_t>(settings.settle_ms) * 1000);
  XSync(display, False);

  const int64_t start = NowNs();
  const pid_t pid = Start(settings);
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  const int64_t deadline = start + settings.timeout_ms * kNsPerMs;
  Window window = None;
  int64_t mapped = 0;
  int64_t seen = 0;
  bool ended = false;
  for (int64_t next = start; seen == 0; next += kPollNs) {
    SleepUntil(next);
    int64_t now = NowNs();
    ended = waitpid(pid, nullptr, WNOHANG) == pid;
    if (ended || now > deadline) break;
    if (window == None) {
      window = FindWindow(display);
      if (window == None) continue;
      mapped = now;
    }
    if (ShowsTitle(display, window)) seen = now;
  }
  if (seen == 0) {
    std::fprintf(stderr, "kn_title_probe: no title on the screen (%s)\n",
                 ended ? "the program ended" : "timed out");
    if (!ended) Stop(pid);
    return 1;
  }
  std::printf("%.2f %.2f\n", Ms(seen - start), Ms(mapped - start));
  std::fflush(stdout);
  Stop(pid);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
