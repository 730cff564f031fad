// kartolin: clips pictures out of PNG and PCX images into the BSAVE .BAX
// files that the notes page loads, shows them again, and checks them.
#include <png.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/decimal.h"
#include "cli/help_text.h"
#include "cli/version_text.h"
#include "files/file_error.h"
#include "files/file_size_limit.h"
#include "files/out_of_memory.h"
#include "files/printable.h"
#include "files/standard_streams.h"
#include "files/stop_signals.h"
#include "formats/page_palette.h"
#include "kartolin/clip/error.h"
#include "kartolin/clip/rect.h"
#include "kartolin/commands/commands.h"
#include "kn_commit.h"

namespace {

namespace kk = kn::kartolin;

// Before every other static object: the command line's tables are made
// before main, and memory may run out there too.
[[gnu::init_priority(101)]] const kn::files::OutOfMemoryBeforeMain kOutOfMemoryBeforeMain(
    "kartolin");

// Exit codes: 0 done; 1 a check found a bad file, or an output (a file or
// standard output) could not be written; 2 bad input, nothing written; 4
// out of memory (as kartolin-notes); 128 + N a stop signal N.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

// One line, whatever a name or a value in the message holds.
int Fail(std::string_view message, int code = kExitBadInput) {
  std::cerr << kk::kProgramName << ": " << kn::files::Printable(message) << "\n";
  return code;
}

int Run(int argc, char** argv) {
  CLI::App app{"kartolin: clip 16-colour pictures into BSAVE .BAX files for the notes page",
               std::string(kk::kProgramName)};
  kn::cli::UseHelpText(
      app, kn::cli::VersionText(kk::kProgramName, KN_VERSION, KN_COMMIT,
                                {std::string("libpng ") + png_get_libpng_ver(nullptr)}));
  app.require_subcommand(1);

  kk::ClipOptions clip;
  std::optional<std::string> rect;
  CLI::App* clip_cmd =
      app.add_subcommand("clip", "cut a rectangle of a PNG or PCX into a .BAX file");
  clip_cmd->add_option("IMAGE", clip.image, "source picture, PNG or PC Paintbrush PCX")
      ->required()
      ->check(kn::cli::NotEmpty());
  clip_cmd->add_option("--rect", rect, "the part to cut, in pixels (default: all)")
      ->type_name("X,Y,W,H")
      ->check(kn::cli::NotEmpty());
  clip_cmd->add_option("-o,--output", clip.output, "the .BAX file to write")
      ->type_name("FILE")
      ->required()
      ->check(kn::cli::NotEmpty());
  bool nearest = false;
  bool dither = false;
  int background = 0;
  CLI::Option* nearest_flag = clip_cmd->add_flag(
      "--nearest", nearest, "map colours that are not page colours to the nearest one");
  clip_cmd
      ->add_flag("--dither", dither,
                 "map colours that are not page colours by error diffusion, for photographs")
      ->excludes(nearest_flag);
  clip_cmd
      ->add_option("--background", background,
                   "the page colour (0 to 15) that transparent pixels become (default: 0, black)")
      ->type_name("N")
      ->transform(kn::cli::Decimal());

  kk::ViewOptions view;
  CLI::App* view_cmd = app.add_subcommand("view", "write a .BAX picture as a 16-colour PNG");
  view_cmd->add_option("PICTURE", view.picture, "the .BAX file")
      ->required()
      ->check(kn::cli::NotEmpty());
  view_cmd->add_option("-o,--output", view.output, "the PNG file to write")
      ->type_name("FILE")
      ->required()
      ->check(kn::cli::NotEmpty());
  view_cmd
      ->add_option("--scale", view.scale,
                   "enlarge by this whole factor (" + std::to_string(kk::kMinViewScale) + " to " +
                       std::to_string(kk::kMaxViewScale) + ")")
      ->type_name("N")
      ->transform(kn::cli::Decimal());

  std::string info_file;
  CLI::App* info_cmd = app.add_subcommand("info", "show the fields of a .BAX file");
  info_cmd->add_option("PICTURE", info_file, "the .BAX file")
      ->required()
      ->check(kn::cli::NotEmpty());

  std::string check_folder = ".";
  CLI::App* check_cmd =
      app.add_subcommand("check", "check the six picture files of a folder for the page");
  check_cmd->add_option("DIR", check_folder, "the folder (default: the current one)")
      ->check(kn::cli::NotEmpty());

  std::optional<std::string> help_topic;
  CLI::App* help_cmd = app.add_subcommand("help", "show the options of a command");
  help_cmd->add_option("COMMAND", help_topic, "clip, view, info or check");

  const std::array<CLI::App*, 5> commands = {clip_cmd, view_cmd, info_cmd, check_cmd, help_cmd};
  for (CLI::App* command : commands) command->group("Commands");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::string first = argc > 1 ? argv[1] : "";
    const bool known = first.empty() || first.front() == '-' ||
                       std::any_of(commands.begin(), commands.end(),
                                   [&](const CLI::App* c) { return c->get_name() == first; });
    if (!known) return Fail("unknown subcommand \"" + first + "\" (see kartolin --help)");
    return Fail(std::string(e.what()) + " (see kartolin --help)");
  }

  try {
    if (*clip_cmd) {
      if (rect) clip.rect = kk::ParseRect(*rect);
      if (background >= kn::formats::kPageColourCount) {
        return Fail("--background must be a page colour, 0 to " +
                    std::to_string(kn::formats::kPageColourCount - 1));
      }
      clip.colours.background = static_cast<uint8_t>(background);
      if (nearest) clip.colours.match = kk::ColourMatch::kNearest;
      if (dither) clip.colours.match = kk::ColourMatch::kDither;
      kk::RunClip(clip, std::cout, std::cerr);
    } else if (*view_cmd) {
      kk::RunView(view, std::cout, std::cerr);
    } else if (*info_cmd) {
      kk::RunInfo(info_file, std::cout);
    } else if (*check_cmd) {
      return kk::RunCheck(check_folder, std::cout) ? kExitOk : kExitFailed;
    } else if (*help_cmd) {
      if (!help_topic) {
        std::cout << app.get_formatter()->make_help(&app, app.get_name(),
                                                    CLI::AppFormatMode::Normal);
        return kExitOk;
      }
      const auto topic = std::find_if(commands.begin(), commands.end(), [&](const CLI::App* c) {
        return c->get_name() == *help_topic;
      });
      if (topic == commands.end()) {
        return Fail("no command \"" + *help_topic +
                    "\": the commands are clip, view, info, check and help");
      }
      std::cout << (*topic)->help(app.get_name());
    }
  } catch (const kn::files::FileError& e) {
    return Fail(e.what(),
                e.problem() == kn::files::FileProblem::kWrite ? kExitFailed : kExitBadInput);
  } catch (const kk::Error& e) {
    return Fail(e.what());
  } catch (const std::bad_alloc&) {
    // The output not yet in place was abandoned on the way: it keeps what it had.
    std::cerr << kk::kProgramName << ": " << kn::files::kOutOfMemory << "\n";
    return kn::files::kExitOutOfMemory;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  kn::files::ThrowWhenOutOfMemory();
  try {
    kn::files::ReserveStandardStreams();
    kn::files::FailWritesBeyondTheSizeLimit();
    // Before any file is opened or made. A signal is noted, the command
    // finishes (the output goes in place whole), and unless it failed the
    // exit code says the signal came; a second one ends it at once, no
    // temporary left. A closed pipe ends it as it ends any filter.
    const kn::files::StopSignals signals(kn::files::StopSignals::kSignalsButPipe);
    int code = Run(argc, argv);
    kn::files::CloseStandardOutput();
    if (code == kExitOk && signals.received() != 0) {
      code = kn::files::StopSignals::ExitCodeOf(signals.received());
    }
    return code;
  } catch (const std::bad_alloc&) {
    std::cerr << kk::kProgramName << ": " << kn::files::kOutOfMemory << "\n";
    return kn::files::kExitOutOfMemory;
  } catch (const std::exception& e) {
    // Standard output that could not be written, or a failure outside the
    // commands.
    return Fail(e.what(), kExitFailed);
  }
}
