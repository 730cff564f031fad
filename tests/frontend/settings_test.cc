// kartolin-notes with a settings file, and the folder it reads its
// pictures from, as the person meets them: the program run with a home of
// the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "frontend/command_line/surroundings.h"
#include "frontend_test_support.h"

namespace kn::frontend {
namespace {

using testing::ProgramResult;
using testing::RunProgram;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(config_dir());
    std::filesystem::create_directories(dir_ / "run");
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  std::filesystem::path config_dir() const { return dir_ / "config" / "kartolin-notes"; }
  std::filesystem::path settings_file() const { return config_dir() / "kartolin-notes.conf"; }
  ProgramResult Run(const std::vector<std::string>& args) { return RunProgram(dir_ / "run", args); }
  // The settings part of --print-config: its lines that are not comments.
  std::vector<std::string> Settings(const std::vector<std::string>& args) {
    std::vector<std::string> args_and_print = args;
    args_and_print.emplace_back("--print-config");
    ProgramResult result = Run(args_and_print);
    EXPECT_EQ(result.code, 0) << result.err;
    std::vector<std::string> settings;
    for (const std::string& line : testing::Lines(result.out)) {
      if (!line.empty() && line[0] != '#') settings.push_back(line);
    }
    return settings;
  }

  testing::ScratchDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SettingsTest, ABadEntryNamesTheFileAndTheLine) {
  struct Case {
    const char* file;
    const char* says;  // after "FILE:"
  };
  const Case cases[] = {
      {"scale = 0\n", "1: scale: '0' is not a whole number from 1 to 16"},
      {"# mine\n\nscaling = sharp\n", "3: scaling: 'sharp' is neither integer nor fit"},
      {"mute = perhaps\n", "1: mute: 'perhaps' is neither true nor false"},
      {"scale = 2\nzoom = 3\n", "2: 'zoom' is no setting; the settings are scale, scaling,"},
      {"headless = true\n", "1: 'headless' is no setting"},
      {"scale = 2\nscale = 3\n", "2: scale is set again (first on line 1)"},
      {"[window]\nscale = 2\n", "1: 'window': the settings file has no sections"},
      {"capture-dir = \"\"\n", "1: capture-dir: the path is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::WriteText(settings_file(), c.file);
    ProgramResult result = Run({"--headless", "--keys", "Esc"});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err.rfind("kartolin-notes: " + settings_file().string() + ":" + c.says, 0), 0u)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // --config names another file, which must be there.
  test::WriteText(dir_ / "other.conf", "scale = 99\n");
  ProgramResult other = Run({"--config", (dir_ / "other.conf").string(), "--print-config"});
  EXPECT_EQ(other.code, 2);
  EXPECT_NE(other.err.find("other.conf:1: scale"), std::string::npos) << other.err;
  ProgramResult missing = Run({"--config", "no-such.conf"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err, "kartolin-notes: --config: no-such.conf does not exist\n");
}

TEST_F(SettingsTest, TheCommandLineOverridesTheFileAndPrintConfigReadsBack) {
  EXPECT_EQ(Settings({}), (std::vector<std::string>{"fullscreen = false", "mute = false"}));
  test::WriteText(settings_file(),
                  "scale = 3\nscaling = fit  # crisp enough\nmute = yes\ncapture-dir = ~/shots\n");
  EXPECT_EQ(Settings({}),
            (std::vector<std::string>{"scale = 3", "scaling = fit", "fullscreen = false",
                                      "mute = true", "capture-dir = ~/shots"}));
  EXPECT_EQ(Settings({"--scale", "2", "--mute=no", "--fullscreen", "--capture-dir", "my shots"}),
            (std::vector<std::string>{"scale = 2", "scaling = fit", "fullscreen = true",
                                      "mute = false", "capture-dir = \"my shots\""}));
  // What it prints is a settings file that gives the same settings; only
  // its first lines, which name where they came from, differ.
  ProgramResult printed = Run({"--scale", "5", "--capture-dir", "my shots", "--print-config"});
  test::WriteText(dir_ / "printed.conf", printed.out);
  ProgramResult again = Run({"--config", (dir_ / "printed.conf").string(), "--print-config"});
  EXPECT_EQ(again.out.substr(again.out.find("\n\n")), printed.out.substr(printed.out.find("\n\n")));
}

TEST_F(SettingsTest, WindowOptionsOnTheCommandLineOfAHeadlessRunAreWarnedAbout) {
  // The settings file's are the window's: a headless run ignores them quietly.
  test::WriteText(settings_file(), "scale = 3\n");
  const std::string dir = test::BinDir().string();
  ProgramResult quiet = Run({"--headless", "--keys", "Esc", "--dir", dir});
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.err, "");
  ProgramResult warned =
      Run({"--headless", "--keys", "Esc", "--dir", dir, "--scale", "2", "--mute"});
  EXPECT_EQ(warned.code, 0);
  EXPECT_EQ(warned.err,
            "kartolin-notes: warning: --scale is for the window; the headless run ignores it\n"
            "kartolin-notes: warning: --mute is for the window; the headless run ignores it\n");
}

// The first line of the log names the pictures' folder and why it was taken.
TEST_F(SettingsTest, ThePicturesFolderIsChosenInItsOrder) {
  const std::filesystem::path run = dir_ / "run";
  const std::filesystem::path own = dir_ / "own";
  std::filesystem::create_directories(own);
  auto first_log_line = [&](const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--headless", "--keys", "Esc", "--log", "run.jsonl"};
    args.insert(args.end(), more.begin(), more.end());
    Run(args);
    std::vector<std::string> lines = testing::Lines(test::ReadText(run / "run.jsonl"));
    return lines.empty() ? std::string() : lines.front();
  };
  auto line = [](const std::filesystem::path& folder, const char* why) {
    return R"({"tick":0,"event":"pictures","folder":")" + folder.string() + R"(","why":")" + why +
           R"("})";
  };
  // Nothing here: the pictures the build laid beside the program.
  EXPECT_EQ(first_log_line({}), line(test::BinDir(), "build"));
  // One picture of any case here: this folder, missing pictures and all.
  test::WriteText(run / "grape.bax", "not a picture");
  EXPECT_EQ(first_log_line({}), line(run, "current"));
  EXPECT_EQ(first_log_line({"--dir", own.string() + "/"}), line(own, "--dir"));

  std::string help = Run({"--help"}).out;
  std::replace(help.begin(), help.end(), '\n', ' ');
  EXPECT_NE(help.find("the build laid beside it (" + test::BinDir().string() + ")"),
            std::string::npos)
      << help;
}

TEST(UserDirTest, TheDesktopsPicturesFolderAsXdgUserDirReadsIt) {
  testing::ScratchDir dir;
  const std::string home = (dir / "home").string();
  const std::string config = (dir / "config").string();
  std::filesystem::create_directories(config);
  struct Case {
    const char* file;  // user-dirs.dirs; nullptr: none
    const char* in_environment;
    std::string want;
  };
  const Case cases[] = {
      {nullptr, nullptr, home},
      {nullptr, "/srv/pictures", "/srv/pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, home + "/Bilder"},
      {"# a comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_PICTURES_DIR=\"/data/my \\\"pics\\\"\"\n",
       "/srv/pictures", "/data/my \"pics\""},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", nullptr, home + "/B"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", nullptr, home},
      // Forms xdg-user-dir takes for none: the home folder, or the variable.
      {"XDG_PICTURES_DIR=relative/path\n", nullptr, home},
      {"XDG_PICTURES_DIR=\"unterminated\n", "/srv/pictures", "/srv/pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(no file)");
    std::filesystem::remove(dir / "config" / "user-dirs.dirs");
    if (c.file) test::WriteText(dir / "config" / "user-dirs.dirs", c.file);
    EXPECT_EQ(UserDirFor("PICTURES", c.in_environment, config.c_str(), home.c_str()),
              std::filesystem::path(c.want));
  }
  EXPECT_EQ(UserDirFor("PICTURES", nullptr, config.c_str(), nullptr), std::nullopt);
  // Without XDG_CONFIG_HOME (or with one that is not absolute), $HOME/.config.
  EXPECT_EQ(SettingsFileFor("relative", home.c_str()),
            std::filesystem::path(home) / ".config/kartolin-notes/kartolin-notes.conf");
  EXPECT_EQ(SettingsFileFor(config.c_str(), home.c_str()),
            std::filesystem::path(config) / "kartolin-notes/kartolin-notes.conf");
  EXPECT_EQ(SettingsFileFor(nullptr, nullptr), std::nullopt);
}

}  // namespace
}  // namespace kn::frontend
