#include "cli/version_text.h"

namespace kn::cli {

std::string CompilerText() {
#if defined(__clang__)
  return "clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "an unknown compiler";
#endif
}

std::string VersionText(std::string_view program, std::string_view version, std::string_view commit,
                        const std::vector<std::string>& libraries) {
  std::string text = std::string(program) + " " + std::string(version) + "\n";
  text += "commit " + std::string(commit) + "\n";
  text += "built with " + CompilerText();
  if (!libraries.empty()) {
    text += "\nrunning with ";
    for (size_t i = 0; i < libraries.size(); ++i) {
      if (i > 0) text += ", ";
      text += libraries[i];
    }
  }
  return text;
}

}  // namespace kn::cli
