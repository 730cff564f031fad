#include "frontend/command_line/surroundings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "frontend/run/picture_folder.h"

namespace kn::frontend {
namespace {

namespace fs = std::filesystem;

inline constexpr char kSettingsFolder[] = "kartolin-notes";
inline constexpr char kSettingsName[] = "kartolin-notes.conf";
inline constexpr char kUserDirsFile[] = "user-dirs.dirs";

bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}

// The XDG configuration folder; none without one.
std::optional<fs::path> ConfigHome(const char* xdg_config_home, const char* home) {
  if (Set(xdg_config_home) && fs::path(xdg_config_home).is_absolute()) return xdg_config_home;
  if (Set(home)) return fs::path(home) / ".config";
  return std::nullopt;
}

// The value of a user-dirs.dirs line `XDG_NAME_DIR="$HOME/Pictures"`, as
// xdg-user-dir takes it: quoted, "$HOME/" or "/" at its start, a backslash
// escaping the next character; none for any other form.
std::optional<fs::path> UserDirValue(std::string_view value, const fs::path& home) {
  if (value.size() < 2 || value.front() != '"') return std::nullopt;
  value.remove_prefix(1);
  std::string path;
  constexpr std::string_view kHome = "$HOME";
  bool relative =
      value.starts_with(kHome) &&
      (value.size() == kHome.size() || value[kHome.size()] == '/' || value[kHome.size()] == '"');
  if (relative) {
    value.remove_prefix(kHome.size());
    path = home.string();
  } else if (!value.starts_with("/")) {
    return std::nullopt;
  }
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '"') return fs::path(path);
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    path += value[i];
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::optional<fs::path> SettingsFileFor(const char* xdg_config_home, const char* home) {
  std::optional<fs::path> config = ConfigHome(xdg_config_home, home);
  if (!config) return std::nullopt;
  return *config / kSettingsFolder / kSettingsName;
}

std::optional<fs::path> UserDirFor(const std::string& name, const char* in_environment,
                                   const char* xdg_config_home, const char* home) {
  if (!Set(home)) return std::nullopt;
  std::optional<fs::path> found;
  if (std::optional<fs::path> config = ConfigHome(xdg_config_home, home)) {
    std::ifstream in(*config / kUserDirsFile);
    const std::string key = "XDG_" + name + "_DIR=";
    for (std::string line; std::getline(in, line);) {
      std::string_view text = line;
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      if (!text.starts_with(key)) continue;
      // The last line of the name counts, as when the shell reads the file.
      found = UserDirValue(text.substr(key.size()), home);
    }
  }
  if (found) return found;
  if (Set(in_environment)) return fs::path(in_environment);
  return fs::path(home);
}

Surroundings SurroundingsOfThisProcess(std::string version_text) {
  const char* xdg_config_home = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  Surroundings surroundings;
  surroundings.program_folder = ProgramFolder();
  if (Set(home)) surroundings.home = fs::path(home);
  surroundings.settings_file = SettingsFileFor(xdg_config_home, home);
  surroundings.from_terminal =
      isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO);
  surroundings.desktop_pictures =
      UserDirFor("PICTURES", std::getenv("XDG_PICTURES_DIR"), xdg_config_home, home);
  surroundings.version_text = std::move(version_text);
  return surroundings;
}

}  // namespace kn::frontend
