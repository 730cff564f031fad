// The screen at the start and the end of the run: the screen found is
// recorded and the adapter tested before the script runs; the end of the
// run puts the starting screen back.
#include <algorithm>
#include <array>

#include "console/bios_modes.h"
#include "console/screen.h"

namespace kn::console {
namespace {

inline constexpr uint8_t kDefaultRows = 25;  // when the BIOS does not say
inline constexpr uint8_t kMinimumDisplayCode = 6;
// Display combination codes of monochrome displays: MDA, EGA, VGA, MCGA.
inline constexpr std::array<uint8_t, 4> kMonochromeDisplays = {
    firmware::kDisplayMda, firmware::kDisplayEgaMono, firmware::kDisplayVgaMono,
    firmware::kDisplayMcgaMono};
inline constexpr std::array<uint8_t, 2> kVgaDisplays = {firmware::kDisplayVgaMono,
                                                        firmware::kDisplayVgaColour};
inline constexpr std::array<uint8_t, 2> kColourEgaVgaDisplays = {firmware::kDisplayEgaColour,
                                                                 firmware::kDisplayVgaColour};
inline constexpr uint16_t kVisibleCursor = 0x0707;

template <size_t N>
bool IsOneOf(uint8_t value, const std::array<uint8_t, N>& table) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

// A shape whose start line lies below its end line (or is switched off)
// would leave DOS without a cursor.
uint16_t ShapeToRestore(uint16_t shape) {
  auto start_line = static_cast<uint8_t>(shape >> 8);
  auto end_line = static_cast<uint8_t>(shape);
  return start_line > end_line ? kVisibleCursor : shape;
}

}  // namespace

void Screen::Start() {
  RecordStartingScreen();
  TestAdapter();
}

void Screen::RecordStartingScreen() {
  firmware::BiosVideo& video = machine_.video();
  firmware::VideoModeInfo mode = video.GetMode();
  firmware::FontInfo font = video.GetFontInfo();
  uint8_t rows = font.rows_minus_one == 0 ? kDefaultRows : font.rows_minus_one + 1;
  firmware::CursorInfo cursor = video.GetCursor(mode.page);
  start_ = {static_cast<uint8_t>(mode.mode & 0x7F), mode.columns, rows, mode.page, cursor.shape};

  bios_mode_ = start_.bios_mode;
  columns_ = start_.columns;
  rows_ = start_.rows;
  bool text = IsTextBiosMode(bios_mode_);
  if (text) screen_mode_ = kTextMode;
  fill_ = FillOf(bios_mode_);
  cursor_row_ = cursor.row + 1;
  cursor_column_ = cursor.column + 1;
}

void Screen::TestAdapter() {
  firmware::VideoState state = machine_.video().QueryState();
  uint8_t display = state.active_display;
  hardware::FarPtr modes{
      state.static_table.segment,
      static_cast<uint16_t>(state.static_table.offset + firmware::kPlanarModeByte)};
  bool lists_planar = (machine_.memory().Read8(modes) & firmware::kPlanarModeBit) != 0;
  planar_allowed_ =
      display >= kMinimumDisplayCode && lists_planar && !IsOneOf(display, kMonochromeDisplays);
  vga_ = IsOneOf(display, kVgaDisplays);
  colour_ega_or_vga_ = IsOneOf(display, kColourEgaVgaDisplays);
}

void Screen::RestoreStartingScreen() {
  if (!used_) return;
  firmware::BiosVideo& video = machine_.video();
  if (bios_mode_ != start_.bios_mode || columns_ != start_.columns || rows_ != start_.rows) {
    SetBiosMode(start_.bios_mode);  // clears the screen, loads the palette
  } else {
    LoadPalette();
  }
  // DOS goes on where the cursor stands now.
  firmware::CursorInfo at = video.GetCursor(video.GetMode().page);
  video.SetCursorPosition(start_.page, at.row, at.column);
  video.SelectPage(start_.page);
  if (IsTextBiosMode(start_.bios_mode)) video.SetCursorShape(ShapeToRestore(start_.cursor_shape));
}

}  // namespace kn::console
