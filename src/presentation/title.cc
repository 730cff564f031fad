// Title screen and gate: straight-line calls over the tables of the texts
// and of the start-up loads.
#include "presentation/title.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kn::presentation {
namespace {

struct TextLine {
  int16_t row;
  int16_t column;
  std::string_view text;
};

// Lines 1 to 6, written before the loads.
inline constexpr std::array<TextLine, 6> kTitleLines = {{
    {4, 20, "         KARTOLIN  NOTES"},
    {7, 17, "A VGA board and color monitor is required"},
    {8, 20, "    or the program will crash."},
    {10, 20, "       Press ESC to quit ..."},
    {11, 20, "    Any Other Key to continue. "},
    {20, 55, "Loading ...."},
}};

// Line 7, written over line 6 once the pictures are in.
inline constexpr TextLine kLoadedLine = {20, 55, "  ..........OK"};

// Each load is its own call, with an address of its own. Each file goes
// into the array that the picture table gives it.
struct StartupLoad {
  std::string_view file;
  errors::CallSite where;
};

inline constexpr std::array<StartupLoad, 5> kStartupLoads = {{
    {"T1.BAX", {kTitleSegment, 0x0029}},
    {"LOGO.BAX", {kTitleSegment, 0x002A}},
    {"T2.BAX", {kTitleSegment, 0x002B}},
    {"GRAPE.BAX", {kTitleSegment, 0x002C}},
    {"211.BAX", {kTitleSegment, 0x002D}},
}};

// The addresses of the title's other calls that raise an error on a bad
// argument (the script's arguments are good): the mode, the clears, the
// cursor of the six lines and of line 7, the Esc test string.
inline constexpr errors::CallSite kTextModeCall = {kTitleSegment, 0x0037};
inline constexpr errors::CallSite kClearCall = {kTitleSegment, 0x0038};
inline constexpr errors::CallSite kLineCursorCall = {kTitleSegment, 0x003A};
inline constexpr errors::CallSite kLoadedCursorCall = {kTitleSegment, 0x0040};
inline constexpr errors::CallSite kEscStringCall = {kTitleSegment, 0x0046};
inline constexpr errors::CallSite kClearAtEscCall = {kTitleSegment, 0x0048};

inline constexpr int32_t kUntilKey = 0;
inline constexpr int32_t kEscCode = 27;

}  // namespace

void TitleScreenAndGate(const Script& script) {
  console::Screen& screen = script.screen;
  screen.SetScreenMode(console::kTextMode, kTextModeCall);
  screen.ClearScreen(console::kWholeScreen, kClearCall);
  for (const TextLine& line : kTitleLines) {
    screen.LocateCursor(line.row, line.column, kLineCursorCall);
    screen.PrintLine(line.text);
  }

  for (const StartupLoad& load : kStartupLoads) LoadPicture(script, load.file, load.where);

  screen.LocateCursor(kLoadedLine.row, kLoadedLine.column, kLoadedCursorCall);
  screen.PrintLine(kLoadedLine.text);

  // The gate: the oldest key waiting decides, whichever key ended the pause.
  script.keys.Pause(kUntilKey);
  console::KeyString key = script.keys.ReadKey();
  if (console::CompareStrings(key, console::CharString(kEscCode, kEscStringCall)) ==
      std::strong_ordering::equal) {
    screen.ClearScreen(console::kWholeScreen, kClearAtEscCall);
    script.end.EndProgram();
  }
}

}  // namespace kn::presentation
