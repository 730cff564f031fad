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

// Each load is its own call, at its own row. The row names its place
// itself: GCC gives a default member initializer in a table the place of the
// table's end, which would make the five loads one call site. Each file
// goes into the array that the picture table gives it.
struct StartupLoad {
  std::string_view file;
  SourceLocation where;
};

inline constexpr std::array<StartupLoad, 5> kStartupLoads = {{
    {"T1.BAX", SourceLocation::current()},
    {"LOGO.BAX", SourceLocation::current()},
    {"T2.BAX", SourceLocation::current()},
    {"GRAPE.BAX", SourceLocation::current()},
    {"211.BAX", SourceLocation::current()},
}};

inline constexpr int32_t kUntilKey = 0;
inline constexpr int32_t kEscCode = 27;

}  // namespace

void TitleScreenAndGate(const Script& script) {
  console::Screen& screen = script.screen;
  screen.SetScreenMode(console::kTextMode);
  screen.ClearScreen(console::kWholeScreen);
  for (const TextLine& line : kTitleLines) {
    screen.LocateCursor(line.row, line.column);
    screen.PrintLine(line.text);
  }

  for (const StartupLoad& load : kStartupLoads) LoadPicture(script, load.file, load.where);

  screen.LocateCursor(kLoadedLine.row, kLoadedLine.column);
  screen.PrintLine(kLoadedLine.text);

  // The gate: the oldest key waiting decides, whichever key ended the pause.
  script.keys.Pause(kUntilKey);
  console::KeyString key = script.keys.ReadKey();
  // Esc ends the run here.
  if (std::is_eq(console::CompareStrings(key, console::CharString(kEscCode)))) {
    screen.ClearScreen(console::kWholeScreen);
    script.end.EndProgram();
  }
}

}  // namespace kn::presentation
