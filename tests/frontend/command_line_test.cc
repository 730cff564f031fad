// kartolin-notes from the outside: its options, their failures before
// anything runs, the exit codes and the files of a headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "frontend_test_support.h"

namespace kn::frontend {
namespace {

using testing::ProgramResult;
using testing::RunProgram;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A regular file: nothing can be made beneath it, even by root.
    test::WriteText(dir_ / "file", "x");
    std::filesystem::create_directories(dir_ / "folder");
  }
  testing::ScratchDir dir_;
};

TEST_F(CommandLineTest, BadCommandLinesFailWithOneLineAndCode2) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  // a part of the message
  };
  const Case cases[] = {
      {{"--headless", "--bogus"}, "--bogus"},
      {{"--headless", "stray"}, "stray"},
      {{"--headless", "--keys", "Esc,Fnord"}, "Fnord"},
      {{"--headless", "--keys", "@x:Esc"}, "--keys"},
      {{"--headless", "--keys"}, "--keys"},
      {{"--headless", "--start-tick", "soon"}, "--start-tick"},
      {{"--headless", "--start-tick", "-1"}, "--start-tick"},
      {{"--headless", "--start-tick", "1573040"}, "--start-tick"},
      {{"--headless", "--scale", "0"}, "--scale"},
      {{"--headless", "--dir", "no-such-folder"}, "no-such-folder"},
      {{"--headless", "--log", "file/run.jsonl"}, "--log"},
      {{"--headless", "--log", "folder"}, "--log"},
      {{"--headless", "--log", ""}, "--log"},
      {{"--headless", "--wav", "file/run.wav"}, "--wav"},
      {{"--headless", "--gif", "file/run.gif"}, "--gif"},
      {{"--headless", "--gif", "folder"}, "--gif"},
      {{"--headless", "--shots", "file/shots"}, "--shots"},
      {{"--headless", "--shots", "file"}, "--shots"},
      {{"--headless", "--keys", "Space,Retrun"}, "did you mean Return?"},
      {{"--headless", "--scaling", "sharp"}, "--scaling: 'sharp' is neither integer nor fit"},
      {{"--headless", "--scaling", ""}, "--scaling"},
      {{"--headless", "--capture-dir", ""}, "--capture-dir"},
      // Checked before a window opens, as the other outputs are.
      {{"--capture-dir", "file"}, "--capture-dir"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Seconds to the millisecond, from 0 to 600.
  for (const char* linger : {"", "x", "-1", "+1", "1e3", "0x5", ".", ".5", "1.", "1.2345",
                             "600.001", "601", "99999999999999999999", " 1", "1,5", "inf"}) {
    all.push_back({{"--headless", "--linger", linger}, "--linger"});
  }
  for (const Case& c : all) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    ProgramResult result = RunProgram(dir_.path(), c.args);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.rfind("kartolin-notes: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(CommandLineTest, NothingIsWrittenWhenAnOptionIsBad) {
  ProgramResult result = RunProgram(
      dir_.path(), {"--headless", "--shots", "shots", "--log", "run.jsonl", "--keys", "Fnord"});
  EXPECT_EQ(result.code, 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shots"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "run.jsonl"));

  result = RunProgram(
      dir_.path(), {"--headless", "--shots", "shots", "--log", "run.jsonl", "--gif", "file/x.gif"});
  EXPECT_EQ(result.code, 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "shots"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "run.jsonl"));
}

TEST_F(CommandLineTest, HelpAndVersion) {
  ProgramResult help = RunProgram(dir_.path(), {"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* option : {"--headless", "--keys", "--list-keys", "--linger", "--shots", "--log",
                             "--start-tick", "--wav", "--gif", "--dir", "--scale", "--fullscreen",
                             "--mute", "--version", "--scaling", "--capture-dir"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // What a tick is, for the log, --keys and --start-tick.
  EXPECT_NE(help.out.find("65,536 timer clocks, about 54.9 ms"), std::string::npos) << help.out;
  // The window's own keys, after the options.
  for (const char* key : {"Alt+Enter", "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "Ctrl+F8", "Alt+Pause"}) {
    EXPECT_NE(help.out.find("\n  " + std::string(key) + " "), std::string::npos) << key;
  }
  EXPECT_EQ(help.err, "");

  ProgramResult version = RunProgram(dir_.path(), {"--version"});
  EXPECT_EQ(version.code, 0);
  // The version, the commit, the compiler, and the libraries it runs with.
  EXPECT_TRUE(std::regex_match(
      version.out,
      std::regex("kartolin-notes \\d+\\.\\d+\\.\\d+\n"
                 "commit [^\n]+\n"
                 "built with (GCC|clang) [0-9][^\n]*\n"
                 "running with SDL \\d+\\.\\d+\\.\\d+ \\(built with \\d+\\.\\d+\\.\\d+\\), "
                 "libpng \\d+\\.\\d+\\.\\d+\n")))
      << version.out;
}

// One key a line, the table's name first, aliases after it.
TEST_F(CommandLineTest, ListKeysPrintsEveryKeyName) {
  ProgramResult list = RunProgram(dir_.path(), {"--list-keys"});
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.err, "");
  std::vector<std::string> lines = testing::Lines(list.out);
  EXPECT_EQ(lines.size(), 107u);
  for (const char* line :
       {"Esc Escape", "Enter Return", "A", "F12", "PgUp PageUp", "Kp7", "CtrlBreak Break"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  EXPECT_EQ(RunProgram(dir_.path(), {"--headless", "--list-keys"}).out, list.out);
}

TEST_F(CommandLineTest, HeadlessRunWritesItsFiles) {
  ProgramResult result = RunProgram(
      dir_.path(), {"--headless", "--shots", "shots/deep", "--log", "run.jsonl", "--wav", "run.wav",
                    "--gif", "run.gif", "--scale", "3", "--fullscreen", "--mute", "--scaling",
                    "fit", "--capture-dir", "captures", "--start-tick", "1573039"});
  EXPECT_TRUE(result.code == 0 || result.code == 255) << result.code << " " << result.err;

  // Shots numbered from 01 without a gap, the last one the exit; text
  // screens with their 25 rows of 80 characters beside them.
  std::vector<std::string> pngs;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "shots/deep")) {
    if (entry.path().extension() == ".png") pngs.push_back(entry.path().filename().string());
  }
  std::sort(pngs.begin(), pngs.end());
  ASSERT_FALSE(pngs.empty());
  for (size_t i = 0; i < pngs.size(); ++i) {
    std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + "-";
    EXPECT_EQ(pngs[i].rfind(number, 0), 0u) << pngs[i];
    std::string what = i + 1 == pngs.size() ? "exit" : "key-wait";
    EXPECT_EQ(pngs[i], number + what + ".png");
    testing::RgbPicture shot = testing::ReadPng(dir_ / "shots/deep" / pngs[i]);
    if (shot.width == 720) {
      EXPECT_EQ(shot.height, 400);
      std::string stem = pngs[i].substr(0, pngs[i].size() - 4);
      std::vector<std::string> rows =
          testing::Lines(test::ReadText(dir_ / "shots/deep" / (stem + ".txt")));
      EXPECT_EQ(rows.size(), 25u);
    } else {
      EXPECT_EQ(shot.width, 640);
      EXPECT_EQ(shot.height, 480);
    }
  }

  // The log: one object a line, ticks in order, ending with the exit.
  std::vector<std::string> lines = testing::Lines(test::ReadText(dir_ / "run.jsonl"));
  ASSERT_FALSE(lines.empty());
  std::regex line_form(R"(\{"tick":(\d+(\.\d{1,3})?),"event":"[a-z-]+"(,"[a-z]+":[^,]+)*\})");
  double last_tick = 0;
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_form)) << line;
    double tick = std::stod(m[1]);
    EXPECT_GE(tick, last_tick) << line;
    last_tick = tick;
  }
  EXPECT_TRUE(
      std::regex_match(lines.back(), std::regex(R"(\{"tick":[0-9.]+,"event":"exit","code":)" +
                                                std::to_string(result.code) + "\\}")))
      << lines.back();

  EXPECT_EQ(test::ReadText(dir_ / "run.wav").substr(0, 4), "RIFF");
  EXPECT_EQ(test::ReadText(dir_ / "run.gif").substr(0, 6), "GIF89a");
}

TEST_F(CommandLineTest, KeyListUsedUpAtAKeyWaitEndsWithCode3) {
  ProgramResult result = RunProgram(
      dir_.path(), {"--headless", "--keys", "", "--log", "run.jsonl", "--dir", "folder"});
  EXPECT_EQ(result.code, 3);
  // No pictures there: error 53, then the closing prompt waits for a key.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
  EXPECT_NE(result.err.find("run-time error 53 (file not found): T1.BAX"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("used up"), std::string::npos) << result.err;
  std::vector<std::string> lines = testing::Lines(test::ReadText(dir_ / "run.jsonl"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find(R"("event":"key-wait")"), std::string::npos);
  EXPECT_NE(lines.back().find(R"("event":"exit","code":3)"), std::string::npos);
}

}  // namespace
}  // namespace kn::frontend
