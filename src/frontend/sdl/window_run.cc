#include "frontend/sdl/window_run.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/command_line/recorders.h"
#include "frontend/keys/key_script.h"
#include "frontend/real_time/real_time.h"
#include "frontend/record/error_line.h"
#include "frontend/run/messages.h"
#include "frontend/run/run_driver.h"
#include "frontend/sdl/audio_output.h"
#include "frontend/sdl/captures.h"
#include "frontend/sdl/sdl_error.h"
#include "frontend/sdl/signal_waker.h"
#include "frontend/sdl/window.h"
#include "frontend/sdl/window_host.h"
#include "frontend/sdl/x_connection.h"

namespace kn::frontend::sdl {
namespace {

// Where displays are named in the environment, the SDL video drivers of
// the displays named, in SDL's order; none named means there is none (SDL
// would otherwise draw off screen, or take over the console). Empty: the
// platform's own display, whatever SDL finds.
struct DisplayDrivers {
  std::string drivers;
  std::optional<std::string> missing;  // why there is no display
};

DisplayDrivers FindDisplayDrivers() {
  DisplayDrivers found;
#if defined(__unix__) && !defined(__APPLE__)
  struct Named {
    const char* variable;
    const char* driver;
  };
  constexpr Named kDisplays[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
  for (const Named& display : kDisplays) {
    const char* value = std::getenv(display.variable);
    if (value == nullptr || *value == '\0') continue;
    if (!found.drivers.empty()) found.drivers += ",";
    found.drivers += display.driver;
  }
  if (found.drivers.empty()) found.missing = "neither DISPLAY nor WAYLAND_DISPLAY is set";
#endif
  return found;
}

#if defined(__unix__) && !defined(__APPLE__)
// SDL connects to the D-Bus session bus as it starts. Where the session has
// no bus (no address in the environment, no bus socket in the user's
// runtime folder, the two places D-Bus looks), D-Bus would start one for
// the X display, through a helper program it searches the PATH for. The
// window needs nothing of a bus: an address of no transport at all makes
// the connection fail at once, with nothing started.
inline constexpr char kNoBusAddress[] = "disabled:";

bool HasSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  std::error_code error;
  return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}
#endif

// SDL's video for the length of the run.
class SdlVideo {
 public:
  explicit SdlVideo(const std::string& drivers) {
    // Unless the person chose one.
    if (!drivers.empty() && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The run handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kWindowTitle);
    // A presentation that waits for a key as long as the person likes lets
    // the screen saver come, as any other program would; keeping it away is
    // also a call to the session bus. (SDL's hints yield to the variables
    // of the same names.)
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
#if defined(__unix__) && !defined(__APPLE__)
    // The window takes keys by their place, never text, so Xlib's table of
    // compose sequences is of no use; reading it is a good part of the time
    // to the first frame. Unless the person named one. (Not for Wayland,
    // whose xkbcommon takes no empty table, and says so.)
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && std::string_view(driver).starts_with("x11")) {
      setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
    if (!HasSessionBus()) setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ThrowSdlError("cannot start SDL's video");
  }
  ~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

// The program has no mouse: its events would only wake the host for nothing.
inline constexpr uint32_t kIgnoredEvents[] = {
    SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,  SDL_FINGERDOWN,
    SDL_FINGERUP,    SDL_FINGERMOTION,    SDL_TEXTINPUT,     SDL_TEXTEDITING, SDL_KEYMAPCHANGED,
};

void IgnoreOtherEvents() {
  SDL_StopTextInput();
  for (uint32_t type : kIgnoredEvents) SDL_EventState(type, SDL_IGNORE);
}

uint32_t TicksNow() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  int64_t seconds = (int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec;
  return TicksAtTimeOfDay(seconds * 1000 + now.tv_nsec / 1'000'000);
}

RunSettings SettingsOf(const Options& options, const files::StopSignals* signals) {
  RunSettings settings;
  settings.machine.directory = options.directory;
  settings.machine.start_tick = options.start_tick ? *options.start_tick : TicksNow();
  settings.machine.speed = options.speed;
  settings.stop_signals = signals;
  return settings;
}

// The explanation of a run-time error in the title bar, where a person
// without a terminal sees it while the program waits at its closing prompt.
class ErrorInTitle : public RunListener {
 public:
  ErrorInTitle(WindowHost& host, std::filesystem::path directory)
      : host_(host), directory_(std::move(directory)) {}
  void OnRuntimeError(const pc::Machine& /*machine*/, uint16_t number,
                      const std::string& /*address*/, std::string_view file) override {
    host_.ShowNotice(RuntimeErrorLine(number, file, directory_));
  }

 private:
  WindowHost& host_;
  std::filesystem::path directory_;
};

}  // namespace

int RunInWindow(const Options& options, const Program& program, const files::StopSignals* signals) {
  // The machine starts with the run, as a PC runs while its monitor warms
  // up: by the time SDL has opened the window, its screen has something
  // to show.
  const int64_t start_ns = HostNowNs();
  DisplayDrivers display = FindDisplayDrivers();
  if (display.missing) throw NoDisplay(*display.missing);
  std::unique_ptr<SdlVideo> video;
  std::unique_ptr<Window> window;
  try {
    video = std::make_unique<SdlVideo>(display.drivers);
    window = std::make_unique<Window>(
        WindowSettings{options.scale, options.fullscreen,
                       options.scaling == ScalingOption::kFit ? Scaling::kFit : Scaling::kInteger});
  } catch (const SdlError& e) {
    throw NoDisplay(e.what());
  }
  IgnoreOtherEvents();
  const XConnectionWatch connection(window->sdl_window());
  for (const std::string& option : options.headless_only_given) {
    PrintMessage("warning: " + option + " is for headless runs; the window ignores it");
  }

  std::unique_ptr<RunListeners> recorders = MakeRecorders(options);
  // Last, so that the screen and the sound it captures are what the
  // recorders the options ask for have seen too.
  auto captures = std::make_unique<Captures>(options.capture_directory);
  Captures& capture_keys = *captures;
  recorders->Add(std::move(captures));
  // Started by the host once the window shows.
  std::unique_ptr<AudioOutput> audio = options.mute ? nullptr : std::make_unique<AudioOutput>();
  // On the heap, as it holds the machine's video memory (see RunHeadless).
  auto driver = std::make_unique<RunDriver>(SettingsOf(options, signals), std::move(recorders));
  SignalWaker waker(driver->stop_signal_fd());
  // Without a list, only what the person types.
  KeyScript script(options.keys.value_or(std::vector<ScriptedKey>{}));
  WindowHost host(*driver,
                  {*window, audio.get(), capture_keys, std::move(script), connection, start_ns});
  driver->recorders().Add(std::make_unique<ErrorInTitle>(host, options.directory));
  const int code = driver->Run(host, program);
  if (connection.lost()) {
    // The files are complete. Closing the window or SDL's video now would
    // wait for answers from a display that is gone: the process ends here.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}

}  // namespace kn::frontend::sdl
