// The command line of kartolin-notes, and its settings file: the window's
// settings (scale, scaling, fullscreen, mute, capture-dir), one
// "name = value" a line, read by the command-line library itself from
// $XDG_CONFIG_HOME/kartolin-notes/kartolin-notes.conf (or --config FILE);
// the command line overrides them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/command_line/surroundings.h"
#include "frontend/keys/key_list.h"
#include "frontend/run/picture_folder.h"
#include "hardware/clock.h"

namespace kn::frontend {

enum class FrontEnd : uint8_t { kWindow, kHeadless };
enum class ScalingOption : uint8_t { kInteger, kFit };

struct Options {
  FrontEnd front_end = FrontEnd::kWindow;
  // Key script; none given: the front end's default keys.
  std::optional<std::vector<ScriptedKey>> keys;
  // Headless, each key typed at a wait for a key comes this many
  // milliseconds after the wait starts, as a person reading the screen
  // would type it; none: at once, or without a display a reader's pause.
  std::optional<uint32_t> linger_ms;
  std::optional<std::filesystem::path> shots_directory;
  std::optional<std::filesystem::path> log_file;
  std::optional<std::filesystem::path> wav_file;
  std::optional<std::filesystem::path> gif_file;
  // Every key the program gets, written as a key list that --keys plays again.
  std::optional<std::filesystem::path> record_keys_file;
  // The BIOS tick count at the start; none: 0 headless, the time of day in a window.
  std::optional<uint32_t> start_tick;
  // How fast the emulated PC works: the reference PC by default.
  hardware::Speed speed = hardware::Speed::Reference();
  // Where the pictures are read from, and why there.
  std::filesystem::path directory = ".";
  PictureFolderWhy directory_why = PictureFolderWhy::kNoneFound;
  // The window's.
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  bool mute = false;
  ScalingOption scaling = ScalingOption::kInteger;
  // Where the window's screenshots and recordings go; given (on the
  // command line or in the settings), it is made and checked at the start,
  // otherwise made with the first capture.
  std::filesystem::path capture_directory = ".";
  bool capture_directory_given = false;
  // Options of headless runs given for a window run, which the window
  // ignores (a run without a display, headless, takes them).
  std::vector<std::string> headless_only_given;
};

// A bad command line or settings file: the message for standard error,
// without the program name.
class OptionsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --linger takes seconds to the millisecond, up to ten minutes.
inline constexpr uint32_t kMaxLingerMs = 600'000;

// What the command line asks for: a run, or text to print (help, version,
// the key names, the settings).
struct CommandLine {
  Options options;
  std::optional<std::string> text;
  // Said on standard error before the run: options the run ignores.
  std::vector<std::string> warnings;
};

// Throws OptionsError.
CommandLine ParseCommandLine(int argc, const char* const* argv, const Surroundings& surroundings);

}  // namespace kn::frontend
