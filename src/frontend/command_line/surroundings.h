// What a command line is read against, beyond its words: where the
// program is, the person's settings file and pictures folder, and whether a
// terminal started the program. Gathered once, at the start, from the
// environment and the system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kn::frontend {

struct Surroundings {
  // The folder of the program itself, for its pictures; none when unknown.
  std::optional<std::filesystem::path> program_folder;
  // The person's home folder, for a "~/" in the settings file.
  std::optional<std::filesystem::path> home;
  // Where the settings file is looked for without --config; none without
  // a home folder.
  std::optional<std::filesystem::path> settings_file;
  // Any of the standard streams is a terminal: a person typed the command.
  bool from_terminal = true;
  // The desktop's pictures folder (xdg-user-dir PICTURES); none without a
  // home folder.
  std::optional<std::filesystem::path> desktop_pictures;
  // What --version prints.
  std::string version_text;
};

// The surroundings of this process, read from its environment.
Surroundings SurroundingsOfThisProcess(std::string version_text);

// $XDG_CONFIG_HOME/kartolin-notes/kartolin-notes.conf, or with it unset (or
// not absolute, which the XDG rules ignore) $HOME/.config/...; none without
// either.
std::optional<std::filesystem::path> SettingsFileFor(const char* xdg_config_home, const char* home);

// The folder `xdg-user-dir NAME` prints for NAME (e.g. "PICTURES"): the
// last XDG_NAME_DIR line of user-dirs.dirs in the configuration folder
// ($XDG_CONFIG_HOME, else $HOME/.config), "$HOME/..." or absolute; without
// one, the variable XDG_NAME_DIR itself (`in_environment`), else the home
// folder. None without a home folder.
std::optional<std::filesystem::path> UserDirFor(const std::string& name, const char* in_environment,
                                                const char* xdg_config_home, const char* home);

}  // namespace kn::frontend
