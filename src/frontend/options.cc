#include "frontend/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/decimal.h"
#include "firmware/bios_data_area.h"
#include "frontend/keys/host_keys.h"
#include "frontend/run/messages.h"

namespace kn::frontend {
namespace {

inline constexpr int kMaxScale = 16;
inline constexpr int kMillisecondDigits = 3;

struct ScalingName {
  std::string_view name;
  ScalingOption scaling;
};
inline constexpr ScalingName kScalings[] = {{"integer", ScalingOption::kInteger},
                                            {"fit", ScalingOption::kFit}};

inline constexpr char kTicksNote[] =
    "Ticks: the \"tick\" of the log, @T of --keys and --start-tick count machine\n"
    "time in BIOS ticks of 65,536 timer clocks, about 54.9 ms each (18.2 a\n"
    "second, the timer's standard rate).\n";
// A speed factor: at most three decimals, from a thousandth to a thousand.
inline constexpr int kSpeedDecimals = 3;
inline constexpr uint64_t kMaxSpeedFactor = 1000;

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Seconds such as "3", "1.5" or "0.25", to the millisecond; none for
// anything else (a sign, an exponent, more decimals).
std::optional<uint32_t> Milliseconds(std::string_view text) {
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (point != std::string_view::npos &&
      (fraction.empty() || fraction.size() > kMillisecondDigits)) {
    return std::nullopt;
  }
  uint64_t ms = 0;
  for (char c : whole) {
    if (!is_digit(c)) return std::nullopt;
    ms = ms * 10 + static_cast<uint64_t>(c - '0');
    if (ms > kMaxLingerMs) return std::nullopt;
  }
  for (int i = 0; i < kMillisecondDigits; ++i) {
    char c = i < static_cast<int>(fraction.size()) ? fraction[i] : '0';
    if (!is_digit(c)) return std::nullopt;
    ms = ms * 10 + static_cast<uint64_t>(c - '0');
  }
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

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::string_view version) {
  CLI::App app(
      "KARTOLIN NOTES: the illustrated notes page of the KARTOLIN clip utility, "
      "on an emulated VGA PC.",
      std::string(kProgramName));
  app.set_version_flag("--version", std::string(kProgramName) + " " + std::string(version));

  CommandLine result;
  Options& options = result.options;
  bool headless = false;
  bool list_keys = false;
  std::optional<std::string> keys, linger;
  std::optional<std::string> shots, log, wav, gif, record_keys, capture_dir, scaling, speed;
  app.footer(std::string(kTicksNote) + "\nKeys in the window (the program never sees them):\n" +
             HostKeysHelp());
  app.add_flag("--headless", headless, "no window: a virtual clock, keys from --keys");
  app.add_option("--keys", keys,
                 "comma-separated key names (see --list-keys); NAME is typed at the next wait "
                 "for a key, @T:NAME at tick T of the run (such as 36 or 36.25, to the timer "
                 "clock), @T:+NAME and @T:-NAME only press or release it; in a window the "
                 "person types on once the list is used up")
      ->type_name("LIST");
  app.add_flag("--list-keys", list_keys,
               "print the key names --keys takes, one key a line, and exit");
  app.add_option("--linger", linger,
                 "headless: type each key SECONDS after its wait for a key starts, so that "
                 "the recordings show every such screen (e.g. 3 or 1.5; default 0, "
                 "without a display 3)")
      ->type_name("SECONDS");
  app.add_option("--shots", shots,
                 "write a PNG (and in text mode a .txt) at every wait for a "
                 "key and at the end into DIR")
      ->type_name("DIR");
  app.add_option("--log", log, "write the run's events as JSON lines to FILE")->type_name("FILE");
  app.add_option("--start-tick", options.start_tick,
                 "the BIOS tick count at the start (default 0 headless, the time of day in a "
                 "window)")
      ->transform(cli::Decimal())
      ->check(CLI::Range(uint32_t{0}, firmware::kTicksPerDay - 1))
      ->type_name("N");
  app.add_option("--speed", speed,
                 "how fast the emulated PC works: period (a 25 MHz 386 of the program's time, the "
                 "default), instant (the work between waits takes no time) or a factor of the "
                 "period PC such as 2 or 0.5")
      ->type_name("SPEED");
  app.add_option("--wav", wav, "write the speaker's output as a WAV file")->type_name("FILE");
  app.add_option("--gif", gif, "write the run as an animated GIF")->type_name("FILE");
  app.add_option("--record-keys", record_keys,
                 "write every key the program gets, at its machine time, as a --keys list: "
                 "--headless --keys \"$(cat FILE)\" makes the same run again")
      ->type_name("FILE");
  app.add_option("--dir", options.directory,
                 "read the pictures from DIR instead of the current directory")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
      ->type_name("DIR");
  app.add_option("--scale", options.scale, "window: scale the picture N times")
      ->transform(cli::Decimal())
      ->check(CLI::Range(1, kMaxScale))
      ->type_name("N");
  app.add_option("--scaling", scaling,
                 "window: integer (the largest whole scale that fits, the default) or fit (as "
                 "large as the window allows at 4:3, edges blended); Ctrl+F8 toggles")
      ->type_name("MODE");
  app.add_flag("--fullscreen", options.fullscreen, "window: start in full screen");
  app.add_flag("--mute", options.mute, "window: no sound");
  app.add_option("--capture-dir", capture_dir,
                 "window: the folder for screenshots and recordings (default: the current "
                 "folder)")
      ->type_name("DIR");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.text = app.help();
    return result;
  } catch (const CLI::CallForVersion& e) {
    result.text = std::string(e.what()) + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    throw OptionsError(OneLine(e.what()));
  }

  if (list_keys) {
    result.text = KeyNameListing();
    return result;
  }
  if (headless) options.front_end = FrontEnd::kHeadless;
  if (linger) {
    options.linger_ms = Milliseconds(*linger);
    if (!options.linger_ms) {
      throw OptionsError(OneLine(
          "--linger: '" + *linger + "' is not a number of seconds from 0 to " +
          std::to_string(kMaxLingerMs / 1000) + " such as 3 or 1.5 (at most three decimals)"));
    }
  }
  if (speed) {
    std::optional<hardware::Speed> value = SpeedOf(*speed);
    if (!value) {
      throw OptionsError(
          "--speed: '" + OneLine(*speed) +
          "' is not period, instant or a factor from 0.001 to 1000 such as 2 or 0.5");
    }
    options.speed = *value;
  }
  if (keys) {
    try {
      options.keys = ParseKeyList(*keys);
    } catch (const KeyListError& e) {
      throw OptionsError("--keys: " + OneLine(e.what()));
    }
  }
  auto path = [](std::string_view option,
                 const std::optional<std::string>& text) -> std::optional<std::filesystem::path> {
    if (!text) return std::nullopt;
    if (text->empty()) throw OptionsError(std::string(option) + ": the path is empty");
    return std::filesystem::path(*text);
  };
  options.shots_directory = path("--shots", shots);
  options.log_file = path("--log", log);
  options.wav_file = path("--wav", wav);
  options.gif_file = path("--gif", gif);
  options.record_keys_file = path("--record-keys", record_keys);
  if (scaling) {
    auto found = std::find_if(std::begin(kScalings), std::end(kScalings),
                              [&scaling](const ScalingName& s) { return s.name == *scaling; });
    if (found == std::end(kScalings)) {
      throw OptionsError(OneLine("--scaling: '" + *scaling + "' is neither integer nor fit"));
    }
    options.scaling = found->scaling;
  }
  if (std::optional<std::filesystem::path> dir = path("--capture-dir", capture_dir)) {
    options.capture_directory = *dir;
    options.capture_directory_given = true;
  }
  return result;
}

}  // namespace kn::frontend
