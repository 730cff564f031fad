// The video BIOS (INT 10h) as typed calls: modes 03h and 12h, the cursor,
// scrolling, character output, palettes and the state query.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "firmware/bios_data_area.h"
#include "formats/colour.h"
#include "hardware/address.h"
#include "hardware/board.h"

namespace kn::firmware {

inline constexpr uint8_t kBiosModeText = 0x03;
inline constexpr uint8_t kBiosModePlanar = 0x12;
inline constexpr uint8_t kBiosModeDontClear = 0x80;

// Display combination codes (INT 10h, 1Ah): the adapter and its display.
inline constexpr uint8_t kDisplayMda = 0x01;
inline constexpr uint8_t kDisplayEgaColour = 0x04;
inline constexpr uint8_t kDisplayEgaMono = 0x05;
inline constexpr uint8_t kDisplayVgaMono = 0x07;
inline constexpr uint8_t kDisplayVgaColour = 0x08;  // an analogue colour display
inline constexpr uint8_t kDisplayMcgaMono = 0x0B;

// The static functionality table lists the supported modes one bit each
// from mode 00h: mode 12h is this bit of its byte 2.
inline constexpr int kPlanarModeByte = 2;
inline constexpr uint8_t kPlanarModeBit = 0x04;

// The attribute palette the BIOS loads with either mode: the EGA's sixteen
// colours, brown at 14h and the bright ones at 38h-3Fh.
inline constexpr std::array<uint8_t, 16> kEgaPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The vector that points at the font of the graphics modes.
inline constexpr uint8_t kGraphicsFontVector = 0x43;

// Where the video ROM keeps its tables.
inline constexpr uint16_t kVideoRomSegment = 0xC000;
inline constexpr hardware::FarPtr kGraphicsFont8x16{kVideoRomSegment, 0x1000};
inline constexpr hardware::FarPtr kStaticFunctionalityTable{kVideoRomSegment, 0x0100};

struct CursorInfo {
  uint8_t row;     // 0-based
  uint8_t column;  // 0-based
  uint16_t shape;  // start line in the high byte, end line in the low byte
};

struct VideoModeInfo {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};

struct FontInfo {
  uint8_t rows_minus_one;
  uint16_t char_height;
};

// The answer of the functionality and state query (function 1Bh).
struct VideoState {
  hardware::FarPtr static_table;  // byte 0: modes 00h-07h, byte 1: 08h-0Fh, byte 2: 10h-13h
  uint8_t mode;
  uint8_t active_display;  // display combination code
};

class BiosVideo {
 public:
  BiosVideo(hardware::Board& board, bool has_planar_mode);

  // Power-on: the ROM tables, the font vector, 80x25 colour text.
  void PowerOn();

  void SetMode(uint8_t mode);                                      // 00h
  void SetCursorShape(uint16_t shape);                             // 01h
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t col);  // 02h
  CursorInfo GetCursor(uint8_t page) const;                        // 03h
  void SelectPage(uint8_t page);                                   // 05h
  // 06h: lines 0 clears the window.
  void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right);
  void WriteCharAndAttribute(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count);  // 09h
  void Teletype(uint8_t ch, uint8_t colour);                                                // 0Eh
  VideoModeInfo GetMode() const;                                                            // 0Fh
  // 10h/02h: palette registers 0..15 and the border.
  void SetAllPaletteRegisters(const std::array<uint8_t, 17>& values);
  void SetDacRegister(uint8_t index, formats::Rgb6 colour);                 // 10h/10h
  void SetDacBlock(uint8_t first, std::span<const formats::Rgb6> colours);  // 10h/12h
  FontInfo GetFontInfo() const;                                             // 11h/30h
  // 12h/30h (2: 400 lines). The text mode here has 400 lines whatever the
  // setting, so the call changes nothing shown.
  void SelectScanLines(uint8_t setting);
  void SetGreyScaleSumming(bool on);  // 12h/33h
  VideoState QueryState() const;      // 1Bh

 private:
  bool InText() const;
  bool HasMode(uint8_t mode) const;
  // The mode's registers, data area, font vector and palette, and the
  // clear of video memory, as the BIOS leaves them.
  void ApplyMode(uint8_t requested);
  // The work of functions 02h and 06h, which the teletype shares.
  void MoveCursor(uint8_t page, uint8_t row, uint8_t column);
  void Scroll(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right);
  void DrawGlyph(uint8_t ch, int row, int column, uint8_t colour);
  void ScrollPlanar(int lines, uint8_t colour, int top, int left, int bottom, int right);

  hardware::Board& board_;
  BiosDataArea bda_;
  bool has_planar_mode_;
  bool grey_summing_ = false;
};

}  // namespace kn::firmware
