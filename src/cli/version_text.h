// What --version says, the same way for both programs:
//   kartolin-notes 1.0.0
//   commit 58b20d4a1f2c
//   built with GCC 12.2.0
//   running with SDL 2.26.5 (built with 2.26.5), libpng 1.6.39
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kn::cli {

// "GCC 12.2.0" or "clang 14.0.6": the compiler of this build.
std::string CompilerText();

std::string VersionText(std::string_view program, std::string_view version, std::string_view commit,
                        const std::vector<std::string>& libraries);

}  // namespace kn::cli
