// kartolin-notes: the KARTOLIN notes presentation on an emulated VGA PC.
#include <png.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "cli/version_text.h"
#include "files/file_size_limit.h"
#include "files/out_of_memory.h"
#include "files/standard_streams.h"
#include "files/stop_signals.h"
#include "frontend/command_line/options.h"
#include "frontend/command_line/output_check.h"
#include "frontend/command_line/surroundings.h"
#include "frontend/headless/headless_run.h"
#include "frontend/run/exit_codes.h"
#include "frontend/run/messages.h"
#include "frontend/sdl/sdl_version.h"
#include "frontend/sdl/window_run.h"
#include "kn_commit.h"
#include "presentation/run.h"

namespace {

namespace frontend = kn::frontend;

// Before every other static object: the command line's tables are made
// before main, and memory may run out there too.
[[gnu::init_priority(101)]] const kn::files::OutOfMemoryBeforeMain kOutOfMemoryBeforeMain(
    "kartolin-notes");

// Without a display the run goes headless into this GIF in the current
// folder (unless --gif names another file).
inline constexpr char kNoDisplayGif[] = "kartolin-notes.gif";
// The recording is for a person to watch: unless --linger says otherwise,
// each screen that waits for a key stays as long as a reader would look.
inline constexpr uint32_t kNoDisplayLingerMs = 3'000;

// The presentation in a window, or without a display headless, the run
// written as a GIF. Throws OptionsError when a file of the run cannot be
// written.
int RunWindowOrHeadless(const frontend::Options& options, const kn::files::StopSignals& signals) {
  std::string why;
  try {
    return frontend::sdl::RunInWindow(options, kn::presentation::Run, &signals);
  } catch (const frontend::sdl::NoDisplay& e) {
    why = e.what();
  }
  frontend::Options headless = options;
  headless.front_end = frontend::FrontEnd::kHeadless;
  headless.linger_ms = options.linger_ms.value_or(kNoDisplayLingerMs);
  std::error_code error;
  std::filesystem::path where =
      std::filesystem::absolute(options.gif_file.value_or(kNoDisplayGif), error);
  if (error) where = options.gif_file.value_or(kNoDisplayGif);
  if (!options.gif_file) {
    // The user's own outputs are checked already; this one they did not ask for.
    headless.gif_file = kNoDisplayGif;
    if (std::optional<std::string> reason = frontend::WhyNotWritable(*headless.gif_file)) {
      throw frontend::OptionsError("no display (" + why + "): a run without one is recorded as " +
                                   where.string() + ", which cannot be written (" + *reason +
                                   "); give --gif FILE to record it elsewhere, or run from a " +
                                   "folder you can write to");
    }
  }
  frontend::PrintMessage("no display (" + why + "); running headless, the run goes to " +
                         where.string());
  return frontend::RunHeadless(headless, kn::presentation::Run, &signals);
}

std::string VersionText() {
  return kn::cli::VersionText(
      frontend::kProgramName, KN_VERSION, KN_COMMIT,
      {frontend::sdl::SdlVersionText(), std::string("libpng ") + png_get_libpng_ver(nullptr)});
}

int Main(int argc, char** argv) {
  try {
    frontend::CommandLine command =
        frontend::ParseCommandLine(argc, argv, frontend::SurroundingsOfThisProcess(VersionText()));
    if (command.text) {
      std::cout << *command.text;
      kn::files::CloseStandardOutput();  // a failed write is an error (exit 1)
      return 0;
    }
    for (const std::string& warning : command.warnings) frontend::PrintMessage(warning);
    const frontend::Options& options = command.options;
    // Before anything is opened, made or removed, so that no signal finds
    // a temporary its handler does not know of.
    const kn::files::StopSignals signals;
    frontend::CheckOutputs(options);
    if (options.front_end == frontend::FrontEnd::kWindow) {
      return RunWindowOrHeadless(options, signals);
    }
    return frontend::RunHeadless(options, kn::presentation::Run, &signals);
  } catch (const frontend::OptionsError& e) {
    frontend::PrintMessage(e.what());
    return frontend::kExitBadOptions;
  }
}

}  // namespace

int main(int argc, char** argv) {
  kn::files::ThrowWhenOutOfMemory();
  // Before any file is opened, so that none takes a standard stream's number.
  kn::files::ReserveStandardStreams();
  kn::files::FailWritesBeyondTheSizeLimit();
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // The outputs were abandoned on the way here: the files keep what they had.
    kn::frontend::PrintMessage("out of memory before the run began; every file keeps what it had");
    return kn::files::kExitOutOfMemory;
  } catch (const std::exception& e) {
    kn::frontend::PrintMessage(e.what());
    return kn::frontend::kExitFailure;
  }
}
