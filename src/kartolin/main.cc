// kartolin: clips pictures out of PNG and PCX images into the BSAVE .BAX
// files that the notes page loads, shows them again, and checks them.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "cli/decimal.h"
#include "files/file_error.h"
#include "files/standard_streams.h"
#include "kartolin/commands.h"
#include "kartolin/error.h"
#include "kartolin/rect.h"

namespace {

namespace kk = kn::kartolin;

// Exit codes: 0 done; 1 a check found a bad file, or an output (a file or
// standard output) could not be written; 2 bad input, nothing written.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

int Fail(const std::string& message, int code = kExitBadInput) {
  std::cerr << kk::kProgramName << ": " << message << "\n";
  return code;
}

int Run(int argc, char** argv) {
  CLI::App app{"kartolin: clip 16-colour pictures into BSAVE .BAX files for the notes page",
               std::string(kk::kProgramName)};
  app.set_version_flag("--version", std::string(kk::kProgramName) + " " KN_VERSION);
  app.require_subcommand(1);

  kk::ClipOptions clip;
  std::optional<std::string> rect;
  CLI::App* clip_cmd =
      app.add_subcommand("clip", "cut a rectangle of a PNG or PCX into a .BAX file");
  clip_cmd->add_option("IMAGE", clip.image, "source picture, PNG or PC Paintbrush PCX")
      ->required()
      ->check(kn::cli::NotEmpty());
  clip_cmd->add_option("--rect", rect, "the part to cut, X,Y,W,H in pixels (default: all)")
      ->check(kn::cli::NotEmpty());
  clip_cmd->add_option("-o,--output", clip.output, "the .BAX file to write")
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
      ->transform(kn::cli::Decimal());

  kk::ViewOptions view;
  CLI::App* view_cmd = app.add_subcommand("view", "write a .BAX picture as a 16-colour PNG");
  view_cmd->add_option("PICTURE", view.picture, "the .BAX file")
      ->required()
      ->check(kn::cli::NotEmpty());
  view_cmd->add_option("-o,--output", view.output, "the PNG file to write")
      ->required()
      ->check(kn::cli::NotEmpty());
  view_cmd->add_option("--scale", view.scale, "enlarge by this whole factor (1 to 16)")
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
      if (background >= kk::kPageColours) {
        return Fail("--background must be a page colour, 0 to " +
                    std::to_string(kk::kPageColours - 1));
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
    return Fail("out of memory");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    kn::files::ReserveStandardStreams();
    const int code = Run(argc, argv);
    kn::files::CloseStandardOutput();
    return code;
  } catch (const std::exception& e) {
    // Standard output that could not be written, or a failure outside the
    // commands.
    return Fail(e.what(), kExitFailed);
  }
}
