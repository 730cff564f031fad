// Screen modes, clearing and the cursor.
#include <array>

#include "console/bios_modes.h"
#include "console/palette.h"
#include "console/runtime_timing.h"
#include "console/screen.h"
#include "errors/runtime_error.h"
#include "firmware/bios_data_area.h"
#include "firmware/bios_video.h"

namespace kn::console {
namespace {

using hardware::Linear;

inline constexpr uint16_t kHiddenCursor = 0x2707;  // start line 27h: bit 5 switches it off
inline constexpr uint8_t k400ScanLines = 2;
inline constexpr Rgb6 kBlack = {0, 0, 0};
inline constexpr uint8_t kPlanarBorderDac = 16;

struct ModeSetting {
  int16_t mode;
  uint8_t bios_mode;
  int columns;
  int rows;
};

inline constexpr std::array<ModeSetting, 2> kModeSettings = {{
    {kTextMode, firmware::kBiosModeText, 80, 25},
    {kPlanarMode, firmware::kBiosModePlanar, 80, 30},
}};

inline constexpr GraphicsWindow kWholePage = {true, 0, 0, 639, 479};

const ModeSetting* SettingOf(int16_t mode) {
  for (const ModeSetting& setting : kModeSettings) {
    if (setting.mode == mode) return &setting;
  }
  return nullptr;
}

constexpr std::array<uint8_t, 17> WithBorder(const std::array<uint8_t, 16>& palette,
                                             uint8_t border) {
  std::array<uint8_t, 17> values{};
  for (size_t i = 0; i < palette.size(); ++i) values[i] = palette[i];
  values[16] = border;
  return values;
}

inline constexpr std::array<uint8_t, 17> kTextRegisters =
    WithBorder(firmware::kEgaPalette, kTextModeBorder);
inline constexpr std::array<uint8_t, 17> kPlanarRegisters =
    WithBorder(kPlanarModePalette, kPlanarModeBorder);

}  // namespace

void Screen::SetScreenMode(int16_t mode, errors::CallSite where) {
  machine_.Spend(ServiceCost(1));
  const ModeSetting* setting = SettingOf(mode);
  if (setting == nullptr) errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  if (mode == screen_mode_ && bios_mode_ == setting->bios_mode && columns_ == setting->columns &&
      rows_ == setting->rows) {
    NoteScreenUse();
    return;  // already there: the screen keeps its content
  }
  if (mode == kPlanarMode && !planar_allowed_) {
    errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  }
  NoteScreenUse();
  machine_.video().SetCursorShape(kHiddenCursor);
  SetBiosMode(setting->bios_mode);
  screen_mode_ = mode;
  // The BIOS mode set leaves the VGA registers in the state the kit expects.
  window_ = mode == kPlanarMode ? kWholePage : GraphicsWindow{};
}

// The part of a mode change that the end of the run repeats when it puts
// the starting mode back.
void Screen::SetBiosMode(uint8_t bios_mode) {
  firmware::BiosVideo& video = machine_.video();
  bool text = IsTextBiosMode(bios_mode);
  if (vga_) {
    if (text) video.SelectScanLines(k400ScanLines);
    firmware::BiosDataArea& area = machine_.bda();
    area.Set(firmware::bda::kEquipment,
             static_cast<uint16_t>(
                 (area.Get(firmware::bda::kEquipment) & ~firmware::bda::kEquipmentVideoBits) |
                 firmware::bda::kEquipmentColour80));
    video.SetGreyScaleSumming(false);
  }
  video.SetMode(bios_mode);  // bit 7 clear: video memory is cleared

  firmware::VideoModeInfo info = video.GetMode();
  firmware::FontInfo font = video.GetFontInfo();
  bios_mode_ = static_cast<uint8_t>(info.mode & 0x7F);
  columns_ = info.columns;
  rows_ = font.rows_minus_one + 1;
  fill_ = FillOf(bios_mode_);
  WriteLastRow();
  MoveCursor(1, 1);
  LoadPalette();
}

void Screen::LoadPalette() {
  firmware::BiosVideo& video = machine_.video();
  if (bios_mode_ == firmware::kBiosModePlanar) {
    video.SetDacRegister(kPlanarBorderDac, kBlack);
    video.SetAllPaletteRegisters(kPlanarRegisters);
    video.SetDacBlock(0, kPlanarModeDac);
  } else if (IsTextBiosMode(bios_mode_) && colour_ega_or_vga_) {
    video.SetAllPaletteRegisters(kTextRegisters);
  }
}

void Screen::NoteScreenUse() {
  if (used_) return;
  used_ = true;
  if (screen_mode_ == kTextMode) LoadPalette();
}

void Screen::MoveCursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
  firmware::BiosVideo& video = machine_.video();
  video.SetCursorPosition(video.GetMode().page, static_cast<uint8_t>(row - 1),
                          static_cast<uint8_t>(column - 1));
  video.SetCursorShape(kHiddenCursor);
}

// The last row lies outside the text viewport; scrolling never reaches it.
void Screen::WriteLastRow() {
  firmware::BiosVideo& video = machine_.video();
  uint8_t page = video.GetMode().page;
  video.SetCursorPosition(page, static_cast<uint8_t>(rows_ - 1), 0);
  video.WriteCharAndAttribute(' ', page, fill_, static_cast<uint16_t>(columns_));
}

void Screen::ClearScreen(int16_t kind, errors::CallSite where) {
  machine_.Spend(ServiceCost(1));
  if (kind != kWholeScreen) errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  NoteScreenUse();
  machine_.video().ScrollUp(0, fill_, 0, 0, static_cast<uint8_t>(rows_ - 2),
                            static_cast<uint8_t>(columns_ - 1));
  WriteLastRow();
  MoveCursor(1, 1);
}

void Screen::LocateCursor(int16_t row, int16_t column, errors::CallSite where) {
  machine_.Spend(ServiceCost(2));
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  }
  NoteScreenUse();
  MoveCursor(row, column);
}

}  // namespace kn::console
