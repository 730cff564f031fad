// Checks, before anything runs (and before a window opens), that every file
// the run is to write can be written, and that no two options write the
// same file: the shots folder can be made and written into, and the log,
// WAV and GIF files can be written as files::OutputFile writes them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frontend/command_line/options.h"

namespace kn::frontend {

// Throws OptionsError naming the option, or both options, at fault:
//   --log x and --wav ./x name the same file
//   --log: x/01-key-wait.png is a name the shots of --shots take
//   --wav: cannot write x: Permission denied
// Paths are compared as the outputs resolve them: relative or absolute,
// through symbolic links and hard links. A character device other than
// standard output's or error's (/dev/null) may take several outputs. A FIFO
// is not opened here, which would tell its reader the end: the run's own
// open finds out whether a process reads it.
void CheckOutputs(const Options& options);

// Why a file cannot be written (such as "Permission denied"); none when it
// can, and for a FIFO, which is not opened here. An existing file is left
// as it is, a new one is not left behind.
std::optional<std::string> WhyNotWritable(const std::filesystem::path& path);

}  // namespace kn::frontend
