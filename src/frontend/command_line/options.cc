#include "frontend/command_line/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

#include "cli/decimal.h"
#include "cli/existing_folder.h"
#include "cli/help_text.h"
#include "firmware/bios_data_area.h"
#include "frontend/keys/host_keys.h"
#include "frontend/run/messages.h"

namespace kn::frontend {
namespace {

namespace fs = std::filesystem;

inline constexpr int kMaxScale = 16;
inline constexpr int kMillisecondDigits = 3;

struct ScalingName {
  std::string_view name;
  ScalingOption scaling;
};
inline constexpr ScalingName kScalings[] = {{"integer", ScalingOption::kInteger},
                                            {"fit", ScalingOption::kFit}};

// A speed factor: at most three decimals, from a thousandth to a thousand.
inline constexpr int kSpeedDecimals = 3;
inline constexpr uint64_t kMaxSpeedFactor = 1000;

// The groups of --help, in this order after the general options.
inline constexpr char kBothGroup[] = "Window and headless";
inline constexpr char kWindowGroup[] = "Window";
inline constexpr char kHeadlessGroup[] = "Headless";
inline constexpr char kOutputsGroup[] = "Outputs, window and headless";

// The window's settings, the only names the settings file takes; each is
// the option of the same name. A window-only option given with --headless
// is ignored, with a warning; so is a headless-only one in the window.
inline constexpr std::string_view kSettingNames[] = {"scale", "scaling", "fullscreen", "mute",
                                                     "capture-dir"};
inline constexpr std::string_view kHeadlessOnly[] = {"--linger"};
// Captures of a run started from the desktop go into this folder of the
// desktop's pictures folder.
inline constexpr char kDesktopCaptureFolder[] = "kartolin-notes";

inline constexpr char kTicksNote[] =
    "Ticks: the \"tick\" of the log, @T of --keys and --start-tick count machine time in BIOS "
    "ticks of 65,536 timer clocks, about 54.9 ms each (18.2 a second, the timer's standard "
    "rate).";

// The options as typed, before they are checked.
struct Given {
  bool headless = false;
  bool list_keys = false;
  bool print_config = false;
  bool fullscreen = false;
  bool mute = false;
  std::optional<std::string> keys, linger, shots, log, wav, gif, record_keys, start_tick, speed,
      dir;
  std::optional<std::string> scale, scaling, capture_dir, config;
};

// How a message names an option: "--scale" on the command line, "scale"
// in the settings file.
enum class Where : uint8_t { kCommandLine, kSettingsFile };

std::string NameOf(std::string_view setting, Where where) {
  return where == Where::kCommandLine ? "--" + std::string(setting) : std::string(setting);
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Seconds such as "3", "1.5" or "0.25", to the millisecond; none for
// anything else (a sign, an exponent, more decimals), as for --speed.
std::optional<uint32_t> Milliseconds(std::string_view text) {
  std::optional<cli::DecimalFraction> seconds = cli::ParseDecimalFraction(text, kMillisecondDigits);
  if (!seconds) return std::nullopt;
  // The denominator is 1, 10, 100 or 1000: whole milliseconds.
  const uint64_t ms = seconds->numerator * 1000 / seconds->denominator;
  if (ms > kMaxLingerMs) return std::nullopt;
  return static_cast<uint32_t>(ms);
}

// "period" (the reference PC), "instant", or a factor of the reference.
std::optional<hardware::Speed> SpeedOf(std::string_view text) {
  if (text == "period") return hardware::Speed::Reference();
  if (text == "instant") return hardware::Speed::Instant();
  std::optional<cli::DecimalFraction> factor = cli::ParseDecimalFraction(text, kSpeedDecimals);
  if (!factor || factor->numerator == 0) return std::nullopt;
  if (factor->numerator > kMaxSpeedFactor * factor->denominator) return std::nullopt;
  return hardware::Speed{static_cast<uint32_t>(factor->numerator),
                         static_cast<uint32_t>(factor->denominator)};
}

// A whole decimal number from `low` to `high`; none for anything else.
std::optional<uint32_t> WholeNumber(std::string_view text, uint32_t low, uint32_t high) {
  std::optional<cli::DecimalFraction> number = cli::ParseDecimalFraction(text, 0);
  if (!number || text.find('.') != std::string_view::npos) return std::nullopt;
  if (number->numerator < low || number->numerator > high) return std::nullopt;
  return static_cast<uint32_t>(number->numerator);
}

// 1573039 as "1,573,039".
std::string Grouped(uint32_t number) {
  std::string digits = std::to_string(number);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<size_t>(i), ",");
  }
  return digits;
}

std::optional<fs::path> PathOf(std::string_view option, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  if (text->empty()) throw OptionsError(std::string(option) + ": the path is empty");
  return fs::path(*text);
}

// A "~/" at the start of a path from the settings file is the home folder,
// as the person who wrote it meant.
fs::path FromHome(const fs::path& path, const Surroundings& surroundings) {
  const std::string& text = path.native();
  if (surroundings.home && (text == "~" || text.starts_with("~/"))) {
    return *surroundings.home / text.substr(std::min<size_t>(text.size(), 2));
  }
  return path;
}

// The window's settings of `given` into `options`, each named as `where`
// names it; throws OptionsError.
void ApplyWindowSettings(const Given& given, Where where, Options& options) {
  if (given.scale) {
    std::optional<uint32_t> scale = WholeNumber(*given.scale, 1, kMaxScale);
    if (!scale) {
      throw OptionsError(OneLine(NameOf("scale", where) + ": '" + *given.scale +
                                 "' is not a whole number from 1 to " + std::to_string(kMaxScale)));
    }
    options.scale = static_cast<int>(*scale);
  }
  if (given.scaling) {
    auto found = std::find_if(std::begin(kScalings), std::end(kScalings),
                              [&given](const ScalingName& s) { return s.name == *given.scaling; });
    if (found == std::end(kScalings)) {
      throw OptionsError(OneLine(NameOf("scaling", where) + ": '" + *given.scaling +
                                 "' is neither integer nor fit"));
    }
    options.scaling = found->scaling;
  }
  options.fullscreen = given.fullscreen;
  options.mute = given.mute;
  if (std::optional<fs::path> dir = PathOf(NameOf("capture-dir", where), given.capture_dir)) {
    options.capture_directory = *dir;
    options.capture_directory_given = true;
  }
}

// Every option of `given` but the window's settings into `options`;
// throws OptionsError.
void ApplyOptions(const Given& given, const Surroundings& surroundings, Options& options) {
  if (given.headless) options.front_end = FrontEnd::kHeadless;
  if (given.linger) {
    options.linger_ms = Milliseconds(*given.linger);
    if (!options.linger_ms) {
      throw OptionsError(OneLine(
          "--linger: '" + *given.linger + "' is not a number of seconds from 0 to " +
          std::to_string(kMaxLingerMs / 1000) + " such as 3 or 1.5 (at most three decimals)"));
    }
  }
  if (given.speed) {
    std::optional<hardware::Speed> value = SpeedOf(*given.speed);
    if (!value) {
      throw OptionsError(
          "--speed: '" + OneLine(*given.speed) +
          "' is not period, instant or a factor from 0.001 to 1000 such as 2 or 0.5");
    }
    options.speed = *value;
  }
  if (given.start_tick) {
    options.start_tick = WholeNumber(*given.start_tick, 0, firmware::kTicksPerDay - 1);
    if (!options.start_tick) {
      throw OptionsError(OneLine("--start-tick: '" + *given.start_tick +
                                 "' is not a tick count from 0 to " +
                                 Grouped(firmware::kTicksPerDay - 1)));
    }
  }
  if (given.keys) {
    try {
      options.keys = ParseKeyList(*given.keys);
    } catch (const KeyListError& e) {
      throw OptionsError("--keys: " + OneLine(e.what()));
    }
  }
  options.shots_directory = PathOf("--shots", given.shots);
  options.log_file = PathOf("--log", given.log);
  options.wav_file = PathOf("--wav", given.wav);
  options.gif_file = PathOf("--gif", given.gif);
  options.record_keys_file = PathOf("--record-keys", given.record_keys);

  std::optional<fs::path> dir = PathOf("--dir", given.dir);
  if (dir) {
    std::string path = dir->string();
    if (std::string problem = cli::ExistingFolder()(path); !problem.empty()) {
      throw OptionsError("--dir: " + problem);
    }
  }
  PictureFolder pictures = FindPictureFolder(dir, surroundings.program_folder);
  options.directory = pictures.path;
  options.directory_why = pictures.why;
}

// The settings file read when --config names none: the person's own, when
// there is one.
std::optional<fs::path> DefaultSettingsFile(const Surroundings& surroundings) {
  std::error_code ec;
  if (surroundings.settings_file && fs::exists(*surroundings.settings_file, ec)) {
    return surroundings.settings_file;
  }
  return std::nullopt;
}

std::string HelpFooter(const Surroundings& surroundings) {
  using cli::Wrap;
  std::string footer;
  std::string installed = "those installed with the program";
  std::string build = "those the build laid beside it";
  if (surroundings.program_folder) {
    installed += " (" +
                 (*surroundings.program_folder / kInstalledPictures).lexically_normal().string() +
                 ")";
    build += " (" + surroundings.program_folder->string() + ")";
  }
  PictureFolder now = FindPictureFolder(std::nullopt, surroundings.program_folder);
  std::error_code ec;
  fs::path now_path = fs::absolute(now.path, ec).lexically_normal();
  footer += Wrap(
                "Pictures: from the folder --dir names; else from the current folder when it "
                "holds any of the six pictures; else from " +
                    installed + "; else from " + build + ". Without --dir, from " +
                    now_path.string() + ": " + std::string(PictureFolderWhyText(now.why)) + ".",
                0, 0) +
            "\n\n";
  std::string file = surroundings.settings_file
                         ? surroundings.settings_file->string()
                         : "$XDG_CONFIG_HOME/kartolin-notes/kartolin-notes.conf";
  footer += Wrap(
                "Settings: the window's settings scale, scaling, fullscreen, mute and "
                "capture-dir, one \"name = value\" a line, as --print-config shows them, are "
                "read from " +
                    file + (DefaultSettingsFile(surroundings) ? "" : " (there is none)") +
                    ", or the --config FILE; the command line overrides them.",
                0, 0) +
            "\n\n";
  std::string desktop = surroundings.desktop_pictures
                            ? (*surroundings.desktop_pictures / kDesktopCaptureFolder).string()
                            : "the current folder";
  footer += Wrap(
                "Captures: the window's screenshots and recordings go into --capture-dir, else "
                "the settings' capture-dir; else, when a terminal started the program, into the "
                "current folder, and otherwise (from the desktop's menu) into " +
                    desktop + ".",
                0, 0) +
            "\n\n";
  footer += Wrap(kTicksNote, 0, 0) + "\n\n";
  footer += "Keys in the window (the program never sees them):\n" + HostKeysHelp();
  return footer;
}

// The command line's parser. With `settings_file`, the parse also reads
// that file, through the library's own support for one; without, --config
// is an option like any other.
std::unique_ptr<CLI::App> MakeApp(Given& given, const Surroundings& surroundings,
                                  const std::optional<fs::path>& settings_file) {
  auto app = std::make_unique<CLI::App>(
      "KARTOLIN NOTES: the illustrated notes page of the KARTOLIN clip utility, on an emulated "
      "VGA PC, in a window or headless.",
      std::string(kProgramName));
  cli::UseHelpText(*app, surroundings.version_text);
  app->allow_config_extras(CLI::config_extras_mode::error);
  app->footer(HelpFooter(surroundings));

  app->add_flag("--list-keys", given.list_keys,
                "show the key names --keys takes, one key a line, and exit")
      ->configurable(false);
  std::string default_file =
      surroundings.settings_file ? surroundings.settings_file->string() : "none";
  const std::string config_help = "read the window's settings from FILE instead of " + default_file;
  CLI::Option* config = nullptr;
  if (settings_file) {
    config = app->set_config("--config", settings_file->string(), config_help);
  } else {
    config = app->add_option("--config", given.config, config_help)->configurable(false);
  }
  config->type_name("FILE");
  app->add_flag("--print-config", given.print_config,
                "show the window's settings, as the settings file and the command line give "
                "them, in the file's form, and exit")
      ->configurable(false);

  app->add_option("--keys", given.keys,
                  "keys to type, comma-separated key names (see --list-keys): NAME at the next "
                  "wait for a key, @T:NAME at tick T of the run (such as 36 or 36.25, to the "
                  "timer clock), @T:+NAME and @T:-NAME only press or release it; in the window "
                  "the person types on once the list is used up")
      ->type_name("LIST")
      ->group(kBothGroup)
      ->configurable(false);
  app->add_option("--speed", given.speed,
                  "how fast the emulated PC works: period (a 25 MHz 386 of the program's time, "
                  "the default), instant (the work between two waits takes no time) or a factor "
                  "of the period PC from 0.001 to 1000, such as 2 or 0.5")
      ->type_name("SPEED")
      ->group(kBothGroup)
      ->configurable(false);
  app->add_option("--start-tick", given.start_tick,
                  "the BIOS tick count at the start, 0 to " + Grouped(firmware::kTicksPerDay - 1) +
                      " (default: 0 headless, the time of day in the window)")
      ->type_name("TICKS")
      ->group(kBothGroup)
      ->configurable(false);
  app->add_option("--dir", given.dir, "read the six pictures from DIR (see Pictures in --help)")
      ->type_name("DIR")
      ->group(kBothGroup)
      ->configurable(false);

  app->add_option("--scale", given.scale,
                  "show the picture N times its size, 1 to 16 (default: twice where that fits)")
      ->type_name("N")
      ->group(kWindowGroup);
  app->add_option("--scaling", given.scaling,
                  "integer (the largest whole multiple of the size that fits, every pixel a "
                  "square; the default) or fit (as large as the window allows at 4:3, only the "
                  "edges between pixels blended); Ctrl+F8 switches")
      ->type_name("MODE")
      ->group(kWindowGroup);
  app->add_flag("--fullscreen", given.fullscreen,
                "start in full screen (Alt+Enter switches; --fullscreen=no when the settings "
                "say yes)")
      ->group(kWindowGroup);
  app->add_flag("--mute", given.mute, "no sound (--mute=no when the settings say yes)")
      ->group(kWindowGroup);
  app->add_option("--capture-dir", given.capture_dir,
                  "where the window's screenshots and recordings go, made when missing (see "
                  "Captures in --help)")
      ->type_name("DIR")
      ->group(kWindowGroup);

  app->add_flag("--headless", given.headless,
                "no window: a virtual clock, so that the run takes no real time and gives the "
                "same result every time; keys from --keys, without it Space at every wait for a "
                "key")
      ->group(kHeadlessGroup)
      ->configurable(false);
  app->add_option("--linger", given.linger,
                  "type each key SECONDS after its wait for a key starts (0 to 600, such as 3 or "
                  "1.5), so that the recordings show each such screen (default 0; a run without "
                  "a display 3)")
      ->type_name("SECONDS")
      ->group(kHeadlessGroup)
      ->configurable(false);

  app->add_option("--shots", given.shots,
                  "write a PNG of the screen (and in text mode a .txt) at every wait for a key "
                  "and at the end into DIR")
      ->type_name("DIR")
      ->group(kOutputsGroup)
      ->configurable(false);
  app->add_option("--log", given.log, "write the run's events to FILE, as JSON lines")
      ->type_name("FILE")
      ->group(kOutputsGroup)
      ->configurable(false);
  app->add_option("--wav", given.wav, "write the speaker's sound to FILE, a 44.1 kHz WAV")
      ->type_name("FILE")
      ->group(kOutputsGroup)
      ->configurable(false);
  app->add_option("--gif", given.gif, "write the run to FILE, an animated GIF")
      ->type_name("FILE")
      ->group(kOutputsGroup)
      ->configurable(false);
  app->add_option("--record-keys", given.record_keys,
                  "write every key the program gets, at its machine time, to FILE as a --keys "
                  "list: --headless --keys \"$(cat FILE)\" makes the same run again")
      ->type_name("FILE")
      ->group(kOutputsGroup)
      ->configurable(false);
  return app;
}

bool IsSetting(std::string_view name) {
  return std::find(std::begin(kSettingNames), std::end(kSettingNames), name) !=
         std::end(kSettingNames);
}

std::string SettingNamesText() {
  std::string text;
  for (size_t i = 0; i < std::size(kSettingNames); ++i) {
    if (i > 0) text += i + 1 == std::size(kSettingNames) ? " and " : ", ";
    text += kSettingNames[i];
  }
  return text;
}

// Checks the settings file line by line, each line read by the library as
// a settings file of its own, so that a bad entry names its line: a name
// that is no setting, a setting given twice, a value the setting does not
// take. Throws OptionsError "FILE:LINE: ...".
void CheckSettingsFile(const fs::path& file, const Surroundings& surroundings) {
  std::ifstream in(file);
  if (!in) {
    throw OptionsError("cannot read the settings file " + file.string() + ": " +
                       std::error_code(errno, std::generic_category()).message());
  }
  std::map<std::string, int> first_line;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    auto fail = [&](const std::string& message) {
      throw OptionsError(OneLine(file.string() + ":" + std::to_string(number) + ": " + message));
    };
    std::istringstream alone(line);
    for (const CLI::ConfigItem& item : CLI::ConfigTOML().from_config(alone)) {
      if (!item.parents.empty()) {
        fail("'" + item.parents.front() +
             "': the settings file has no sections and no dotted names; the settings are " +
             SettingNamesText());
      }
      if (!IsSetting(item.name)) {
        fail("'" + item.name + "' is no setting; the settings are " + SettingNamesText());
      }
      auto [seen, first] = first_line.emplace(item.name, number);
      if (!first) {
        fail(item.name + " is set again (first on line " + std::to_string(seen->second) + ")");
      }
      Given given;
      std::unique_ptr<CLI::App> app = MakeApp(given, surroundings, std::nullopt);
      std::istringstream again(line);
      try {
        app->parse_from_stream(again);
      } catch (const CLI::ParseError&) {
        // Only a flag can fail here: every other setting is text until checked.
        fail(item.name + ": '" + (item.inputs.empty() ? "" : item.inputs.front()) +
             "' is neither true nor false (nor yes, no, on, off, 1 or 0)");
      }
      Options scratch;
      try {
        ApplyWindowSettings(given, Where::kSettingsFile, scratch);
      } catch (const OptionsError& e) {
        fail(e.what());
      }
    }
  }
}

// The value `option` has after the parse, in the settings file's form;
// none when it was not given.
std::optional<std::string> ValueOf(const CLI::Option& option) {
  // A flag is always on or off.
  if (option.get_expected_min() == 0) return option.as<bool>() ? "true" : "false";
  if (option.count() == 0) return std::nullopt;
  auto value = option.as<std::string>();
  bool plain = !value.empty() && value.find_first_of(" \t#\"'=") == std::string::npos;
  return plain ? value : "\"" + value + "\"";
}

// `text` as comment lines of the settings file.
std::string Commented(std::string_view text) {
  std::string wrapped = cli::Wrap(text, 2, 2);
  std::string out;
  std::istringstream lines(wrapped);
  for (std::string line; std::getline(lines, line);) out += "#" + line.substr(1) + "\n";
  return out;
}

// --print-config: the window's settings, each with its description, in
// the form the settings file takes; a setting given neither in the file
// nor on the command line is shown as a comment, for its default.
std::string SettingsText(const CLI::App& app, const std::optional<fs::path>& read) {
  std::string text = "# kartolin-notes: the window's settings, ";
  text += read ? "from " + read->string() + " and the command line" : "from the command line";
  text += "\n# (one \"name = value\" a line; --help says where the file is)\n";
  for (std::string_view name : kSettingNames) {
    const CLI::Option* option = app.get_option("--" + std::string(name));
    text += "\n" + Commented(option->get_description());
    if (std::optional<std::string> value = ValueOf(*option)) {
      text += std::string(name) + " = " + *value + "\n";
    } else {
      text += "# " + std::string(name) + " = " + option->get_type_name() + "\n";
    }
  }
  return text;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, const Surroundings& surroundings) {
  CommandLine result;
  // First the command line alone, so that its faults are named as its own.
  Given typed;
  std::unique_ptr<CLI::App> command_line = MakeApp(typed, surroundings, std::nullopt);
  try {
    command_line->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.text = command_line->help();
    return result;
  } catch (const CLI::CallForVersion& e) {
    result.text = std::string(e.what()) + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    throw OptionsError(OneLine(e.what()));
  }
  if (typed.list_keys) {
    result.text = KeyNameListing();
    return result;
  }
  {
    Options checked;
    ApplyOptions(typed, surroundings, checked);
    ApplyWindowSettings(typed, Where::kCommandLine, checked);
  }

  // Then with the settings file, whose entries the command line overrides.
  std::optional<fs::path> settings_file = DefaultSettingsFile(surroundings);
  if (typed.config) {
    settings_file = PathOf("--config", typed.config);
    std::error_code ec;
    if (!fs::is_regular_file(*settings_file, ec) && !fs::is_character_file(*settings_file, ec)) {
      throw OptionsError("--config: " + settings_file->string() +
                         (fs::exists(*settings_file, ec) ? " is no file" : " does not exist"));
    }
  }
  if (settings_file) CheckSettingsFile(*settings_file, surroundings);
  Given given;
  std::unique_ptr<CLI::App> app = MakeApp(given, surroundings, settings_file);
  try {
    app->parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Each line passed alone: a fault of the lines together.
    throw OptionsError(OneLine(settings_file->string() + ": " + e.what()));
  }
  if (given.print_config) {
    result.text = SettingsText(*app, settings_file);
    return result;
  }

  Options& options = result.options;
  ApplyOptions(given, surroundings, options);
  // A setting from the file knows no current folder of the person's: "~/"
  // is theirs.
  const bool capture_dir_typed = typed.capture_dir.has_value();
  ApplyWindowSettings(given, Where::kCommandLine, options);
  if (options.capture_directory_given && !capture_dir_typed) {
    options.capture_directory = FromHome(options.capture_directory, surroundings);
  }
  if (!options.capture_directory_given && !surroundings.from_terminal &&
      surroundings.desktop_pictures) {
    options.capture_directory = *surroundings.desktop_pictures / kDesktopCaptureFolder;
  }

  // Options given on the command line that the run will not use: said as
  // the run starts (the window's once it is open, since a run without a
  // display goes headless and takes them).
  auto typed_option = [&command_line](std::string_view option) {
    return command_line->get_option(std::string(option))->count() > 0;
  };
  if (options.front_end == FrontEnd::kHeadless) {
    for (std::string_view name : kSettingNames) {
      std::string option = "--" + std::string(name);
      if (typed_option(option)) {
        result.warnings.push_back("warning: " + option +
                                  " is for the window; the headless run ignores it");
      }
    }
  } else {
    for (std::string_view option : kHeadlessOnly) {
      if (typed_option(option)) options.headless_only_given.emplace_back(option);
    }
  }
  return result;
}

}  // namespace kn::frontend
