#include "frontend/sdl/window_run.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "frontend/exit_codes.h"
#include "frontend/headless/host_stop.h"
#include "frontend/output_check.h"
#include "frontend/output_error.h"
#include "frontend/recorders.h"
#include "frontend/run_listener.h"
#include "frontend/sdl/audio_output.h"
#include "frontend/sdl/real_time.h"
#include "frontend/sdl/sdl_error.h"
#include "frontend/sdl/stop_signals.h"
#include "frontend/sdl/window.h"
#include "frontend/sdl/window_host.h"
#include "presentation/run.h"

namespace kn::frontend::sdl {
namespace {

void Say(const std::string& message) {
  std::cerr << kProgramName << ": " << message << std::endl;
}

// Where a display is found by name in the environment, none named means
// none there (SDL would otherwise try to take over the console).
std::optional<std::string> MissingDisplay() {
#if defined(__unix__) && !defined(__APPLE__)
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
#endif
  return std::nullopt;
}

// SDL's video for the length of the run.
class SdlVideo {
 public:
  SdlVideo() {
    // The run handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kWindowTitle);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ThrowSdlError("cannot start SDL's video");
  }
  ~SdlVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

uint32_t TicksNow() {
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  int64_t seconds = (int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec;
  return TicksAtTimeOfDay(seconds * 1000 + now.tv_nsec / 1'000'000);
}

platform::MachineConfig ConfigOf(const Options& options) {
  platform::MachineConfig config;
  config.directory = options.directory;
  config.start_tick = options.start_tick ? *options.start_tick : TicksNow();
  return config;
}

std::unique_ptr<AudioOutput> OpenAudio(const Options& options) {
  if (options.mute) return nullptr;
  std::string why_not;
  std::unique_ptr<AudioOutput> audio = AudioOutput::Open(why_not);
  if (!audio) Say("no sound device (" + why_not + "); the run goes on silent");
  return audio;
}

}  // namespace

int RunInWindow(const Options& options, const Program& program) {
  if (std::optional<std::string> missing = MissingDisplay()) throw NoDisplay(*missing);
  std::unique_ptr<SdlVideo> video;
  std::unique_ptr<Window> window;
  try {
    video = std::make_unique<SdlVideo>();
    window = std::make_unique<Window>(WindowSettings{options.scale, options.fullscreen});
  } catch (const SdlError& e) {
    throw NoDisplay(e.what());
  }
  SDL_StopTextInput();

  std::unique_ptr<RunListeners> recorders;
  try {
    recorders = MakeRecorders(options);
  } catch (const OutputError& e) {
    Say(e.what());
    return kExitBadOptions;
  }
  std::unique_ptr<AudioOutput> audio = OpenAudio(options);
  platform::Machine machine(ConfigOf(options));
  StopSignals signals;
  WindowHost host(machine, *window, audio.get(), signals, *recorders);
  machine.SetHost(&host);
  ObserverBridge observer(machine, *recorders);

  int code = 0;
  try {
    code = program(machine, &observer);
  } catch (const platform::EndRequest&) {
    // The program did not end the run itself; the host's code stands.
  } catch (const HostStop& stop) {
    Say(stop.message());
    code = stop.exit_code();
  }
  if (host.stop_code()) code = *host.stop_code();
  machine.SetHost(nullptr);
  try {
    recorders->OnExit(machine, code);
  } catch (const OutputError& e) {
    Say(e.what());
    return kExitFailure;
  }
  return code;
}

int RunWindowOrHeadless(const Options& options) {
  std::string why;
  try {
    return RunInWindow(options, presentation::Run);
  } catch (const NoDisplay& e) {
    why = e.what();
  }
  Options headless = options;
  headless.front_end = FrontEnd::kHeadless;
  if (!headless.gif_file) headless.gif_file = kNoDisplayGif;
  CheckOutputs(headless);
  std::error_code error;
  std::filesystem::path where = std::filesystem::absolute(*headless.gif_file, error);
  Say("no display (" + why + "); running headless, the run goes to " +
      (error ? *headless.gif_file : where).string());
  return RunHeadless(headless);
}

}  // namespace kn::frontend::sdl
