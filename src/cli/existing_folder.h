// For an option that names a folder to read from (--dir): it must be a
// folder that exists, and when it is not, the message says what is wrong,
// as the system says it: no such file or folder, permission denied, too
// many levels of symbolic links (a link loop), or what it is instead.
#pragma once

#include <CLI/CLI.hpp>

namespace kn::cli {

CLI::Validator ExistingFolder();

}  // namespace kn::cli
