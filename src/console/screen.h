// Screen and text: the screen modes, clearing, the text cursor and
// printing. The hardware cursor stays hidden for the whole run; the screen
// keeps its own row and column and sets the BIOS cursor wherever it moves.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/graphics_window.h"
#include "errors/runtime_error.h"
#include "pc/machine.h"

namespace kn::console {

// Screen modes the script asks for.
inline constexpr int16_t kTextMode = 0;     // 80x25 colour text, BIOS mode 03h
inline constexpr int16_t kPlanarMode = 12;  // 640x480, 16 colours, BIOS mode 12h
// ClearScreen's only kind: no kind given, the whole screen.
inline constexpr int16_t kWholeScreen = -1;

class Screen {
 public:
  explicit Screen(pc::Machine& machine) : machine_(machine) {}
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Start-up: the screen found is recorded (a text mode is taken over as
  // mode 0) and the adapter tested for BIOS mode 12h (screen_start.cc).
  void Start();
  // The end of the run: the starting screen back, if the screen was used.
  void RestoreStartingScreen();

  // Errors are run-time errors naming `where`, the script's call.
  void SetScreenMode(int16_t mode, errors::CallSite where = errors::CallSite::Here());
  void ClearScreen(int16_t kind, errors::CallSite where = errors::CallSite::Here());
  void LocateCursor(int16_t row, int16_t column, errors::CallSite where = errors::CallSite::Here());
  void PrintLine(std::string_view text);

  // What other services read.
  const GraphicsWindow& graphics_window() const { return window_; }
  int16_t screen_mode() const { return screen_mode_; }
  bool planar_mode_allowed() const { return planar_allowed_; }
  bool used() const { return used_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }

 private:
  struct StartingScreen {
    uint8_t bios_mode = 0;
    uint8_t columns = 0;
    uint8_t rows = 0;
    uint8_t page = 0;
    uint16_t cursor_shape = 0;
  };

  // Start and end (screen_start.cc).
  void RecordStartingScreen();
  void TestAdapter();

  // Modes, clearing, the cursor (screen_mode.cc).
  void NoteScreenUse();
  void SetBiosMode(uint8_t bios_mode);
  void LoadPalette();
  void MoveCursor(int row, int column);
  void WriteLastRow();

  // Printing (print_line.cc).
  void LineEnd();
  void StoreBiosCursorWord();

  pc::Machine& machine_;
  StartingScreen start_;

  // The adapter.
  bool vga_ = false;                // a VGA, colour or monochrome
  bool colour_ega_or_vga_ = false;  // has the attribute palette of a colour display
  bool planar_allowed_ = false;     // the adapter test let BIOS mode 12h through

  int16_t screen_mode_ = -1;  // kTextMode, kPlanarMode, or -1 for a mode the console did not set
  uint8_t bios_mode_ = 0;
  int columns_ = 80;
  int rows_ = 25;  // the text viewport is rows 1 to rows_ - 1
  uint8_t fill_ = 0x07;
  int cursor_row_ = 1;  // 1-based
  int cursor_column_ = 1;
  bool used_ = false;
  GraphicsWindow window_;
};

}  // namespace kn::console
