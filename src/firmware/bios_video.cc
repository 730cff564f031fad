#include "firmware/bios_video.h"

#include <algorithm>

#include "firmware/bios_data_area.h"
#include "firmware/font.h"
#include "firmware/service_costs.h"
#include "hardware/ports.h"

namespace kn::firmware {
namespace {

// Both modes: 80 text columns, or 80 glyphs of 8 pixels a scan line.
inline constexpr uint8_t kColumns = hardware::kTextColumns;
inline constexpr int kPlanarBytesPerLine = hardware::kPlanarBytesPerLine;
inline constexpr uint8_t kTextRows = 25;
inline constexpr uint8_t kPlanarRows = 30;
inline constexpr uint16_t kTextPageSize = 0x1000;
inline constexpr uint16_t kDefaultCursorShape = 0x0607;

// Modes the ROM lists as supported, one bit each from mode 00h: the two
// modes this adapter sets, 03h and 12h, and no others.
inline constexpr std::array<uint8_t, 3> kSupportedModes = {0x08, 0x00, kPlanarModeBit};
static_assert(kPlanarModeByte == 2);

formats::Rgb6 GreySum(formats::Rgb6 c) {
  // The BIOS's weighting: 30% red, 59% green, 11% blue.
  auto grey = static_cast<uint8_t>((c.r * 30 + c.g * 59 + c.b * 11 + 50) / 100);
  return {grey, grey, grey};
}

}  // namespace

BiosVideo::BiosVideo(hardware::Board& board, bool has_planar_mode)
    : board_(board), bda_(board.memory()), has_planar_mode_(has_planar_mode) {}

bool BiosVideo::InText() const {
  return bda_.Get(bda::kVideoMode) != kBiosModePlanar;
}

void BiosVideo::PowerOn() {
  hardware::Memory& memory = board_.memory();
  memory.Load(kGraphicsFont8x16.Linear(), kFont8x16.data(), kFontBytes);
  std::array<uint8_t, 3> modes = kSupportedModes;
  if (!has_planar_mode_) modes[kPlanarModeByte] &= static_cast<uint8_t>(~kPlanarModeBit);
  memory.Load(kStaticFunctionalityTable.Linear(), modes.data(), modes.size());
  bda_.Set(bda::kEquipment,
           static_cast<uint16_t>((bda_.Get(bda::kEquipment) & ~bda::kEquipmentVideoBits) |
                                 bda::kEquipmentColour80));
  // Before the program's time begins: no cost.
  ApplyMode(kBiosModeText);
}

bool BiosVideo::HasMode(uint8_t mode) const {
  return mode == kBiosModeText || (mode == kBiosModePlanar && has_planar_mode_);
}

// The registers first (the screen shows the new mode at once), then the
// clear of video memory, which interrupts come through.
void BiosVideo::SetMode(uint8_t requested) {
  uint8_t mode = requested & 0x7F;
  bool supported = HasMode(mode);
  board_.ServiceCall(cost::kBiosCall + (supported ? cost::kModeSetRegisters : 0));
  if (!supported) return;  // modes this adapter does not have
  ApplyMode(requested);
  if ((requested & kBiosModeDontClear) == 0) {
    board_.SpendPolling(mode == kBiosModePlanar ? cost::kPlanarClear : cost::kTextClear);
  }
  if (mode == kBiosModeText) board_.SpendPolling(cost::kFontLoad);
}

void BiosVideo::ApplyMode(uint8_t requested) {
  uint8_t mode = requested & 0x7F;
  bool clear = (requested & kBiosModeDontClear) == 0;
  bool planar = mode == kBiosModePlanar;
  hardware::Vga& vga = board_.vga();
  vga.ResetForMode(
      planar ? hardware::DisplayMode::kPlanar640x480 : hardware::DisplayMode::kText80x25, clear);
  if (hardware::VgaTrace* trace = vga.trace())
    trace->push_back({hardware::TraceKind::kModeSet, 0, requested});

  bda_.Set(bda::kVideoMode, mode);
  bda_.Set(bda::kColumns, kColumns);
  bda_.Set(bda::kPageSize, planar ? 0xA000 : kTextPageSize);
  bda_.Set(bda::kPageStart, 0);
  for (int page = 0; page < bda::kPages; ++page) bda_.Set(bda::CursorPosition(page), 0);
  bda_.Set(bda::kCursorShape, kDefaultCursorShape);
  bda_.Set(bda::kActivePage, 0);
  bda_.Set(bda::kCrtcBase, hardware::ports::kCrtcIndex);
  bda_.Set(bda::kRowsMinusOne, (planar ? kPlanarRows : kTextRows) - 1);
  bda_.Set(bda::kCharHeight, kGlyphHeight);
  board_.SetVector(kGraphicsFontVector, kGraphicsFont8x16);

  for (int i = 0; i < 16; ++i) vga.SetPaletteRegister(i, kEgaPalette[i]);
  vga.SetOverscan(0);
  for (int i = 0; i < 64; ++i) {
    formats::Rgb6 colour = hardware::EgaColour(i);
    vga.SetDac(i, grey_summing_ ? GreySum(colour) : colour);
  }
}

void BiosVideo::SetCursorShape(uint16_t shape) {
  board_.ServiceCall(cost::kBiosCall + cost::kCrtcPair);
  bda_.Set(bda::kCursorShape, shape);
}

void BiosVideo::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  board_.ServiceCall(cost::kBiosCall);
  MoveCursor(page, row, column);
}

void BiosVideo::MoveCursor(uint8_t page, uint8_t row, uint8_t column) {
  board_.Spend(cost::kCrtcPair);
  bda_.Set(bda::CursorPosition(page), static_cast<uint16_t>(row << 8 | column));
}

CursorInfo BiosVideo::GetCursor(uint8_t page) const {
  uint16_t position = bda_.Get(bda::CursorPosition(page));
  return {static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position),
          bda_.Get(bda::kCursorShape)};
}

void BiosVideo::SelectPage(uint8_t page) {
  board_.ServiceCall(cost::kBiosCall + cost::kCrtcPair);
  bool text = InText();
  page &= text ? 7 : 0;
  auto start = static_cast<uint16_t>(page * bda_.Get(bda::kPageSize));
  bda_.Set(bda::kActivePage, page);
  bda_.Set(bda::kPageStart, start);
  // The CRTC counts character cells in the text mode, bytes in the planar one.
  board_.vga().SetStartAddress(text ? static_cast<uint16_t>(start / 2) : start);
}

void BiosVideo::ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                         uint8_t bottom, uint8_t right) {
  board_.ServiceCall(cost::kBiosCall);
  Scroll(lines, attribute, top, left, bottom, right);
}

void BiosVideo::Scroll(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right) {
  board_.Spend(cost::kScrollSetUp);
  int rows = bda_.Get(bda::kRowsMinusOne) + 1;
  bottom = static_cast<uint8_t>(std::min<int>(bottom, rows - 1));
  right = static_cast<uint8_t>(std::min<int>(right, kColumns - 1));
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);
  // Cells (text) or byte columns of character rows (planar) moved up, and
  // the ones that come free.
  const hardware::Cycles width = hardware::Cycles{right} - left + 1;
  const hardware::Cycles moved = (hardware::Cycles{bottom} - top + 1 - lines) * width;
  const hardware::Cycles cleared = hardware::Cycles{lines} * width;
  if (!InText()) {
    board_.SpendPolling(moved * cost::kPlanarByteMoved + cleared * cost::kPlanarByteCleared);
    ScrollPlanar(lines, attribute, top, left, bottom, right);
    return;
  }
  board_.SpendPolling(moved * cost::kTextCellMoved + cleared * cost::kTextCellCleared);
  hardware::Vga& vga = board_.vga();
  uint16_t base = bda_.Get(bda::kPageStart);
  auto cell = [&](int row, int column) {
    return static_cast<uint16_t>(base + (row * kColumns + column) * 2);
  };
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      uint16_t to = cell(row, column);
      if (row + lines <= bottom) {
        uint16_t from = cell(row + lines, column);
        vga.WriteText(to, vga.ReadText(from));
        vga.WriteText(to + 1, vga.ReadText(from + 1));
      } else {
        vga.WriteText(to, ' ');
        vga.WriteText(to + 1, attribute);
      }
    }
  }
}

// In the planar mode the window's columns are byte columns of 8 pixels,
// and the rows that come free take the attribute as their colour.
void BiosVideo::ScrollPlanar(int lines, uint8_t colour, int top, int left, int bottom, int right) {
  hardware::Vga& vga = board_.vga();
  int first = top * kGlyphHeight;
  int last = (bottom + 1) * kGlyphHeight;  // one past
  int shift = lines * kGlyphHeight;
  for (int y = first; y < last; ++y) {
    for (int x = left; x <= right; ++x) {
      auto to = static_cast<uint16_t>(y * kPlanarBytesPerLine + x);
      for (int p = 0; p < 4; ++p) {
        uint8_t value = (colour >> p) & 1 ? 0xFF : 0x00;
        if (y + shift < last)
          value = vga.PeekPlane(p, static_cast<uint16_t>((y + shift) * kPlanarBytesPerLine + x));
        vga.PokePlane(p, to, value);
      }
    }
  }
}

void BiosVideo::DrawGlyph(uint8_t ch, int row, int column, uint8_t colour) {
  hardware::Vga& vga = board_.vga();
  bool xor_mode = (colour & 0x80) != 0;
  for (int line = 0; line < kGlyphHeight; ++line) {
    uint8_t bits = kFont8x16[ch * kGlyphHeight + line];
    auto offset = static_cast<uint16_t>((row * kGlyphHeight + line) * kPlanarBytesPerLine + column);
    for (int p = 0; p < 4; ++p) {
      uint8_t ink = (colour >> p) & 1 ? bits : 0;
      vga.PokePlane(p, offset, xor_mode ? vga.PeekPlane(p, offset) ^ ink : ink);
    }
  }
}

void BiosVideo::WriteCharAndAttribute(uint8_t ch, uint8_t page, uint8_t attribute, uint16_t count) {
  board_.ServiceCall(cost::kBiosCall + cost::kCharacterSetUp);
  CursorInfo cursor = GetCursor(page);
  int index = cursor.row * kColumns + cursor.column;
  int rows = bda_.Get(bda::kRowsMinusOne) + 1;
  // The characters stop at the end of the screen.
  int cells = std::clamp(rows * kColumns - index, 0, int{count});
  board_.SpendPolling(static_cast<hardware::Cycles>(cells) *
                      (InText() ? cost::kTextCharacter : cost::kPlanarGlyph));
  if (InText()) {
    auto base = static_cast<uint16_t>(page * bda_.Get(bda::kPageSize));
    for (int i = 0; i < cells; ++i) {
      auto at = static_cast<uint16_t>(base + (index + i) * 2);
      board_.vga().WriteText(at, ch);
      board_.vga().WriteText(at + 1, attribute);
    }
  } else {
    for (int i = 0; i < cells; ++i) {
      DrawGlyph(ch, (index + i) / kColumns, (index + i) % kColumns, attribute);
    }
  }
}

// The scroll and the cursor are the ROM's own routines here, reached
// without another INT 10h.
void BiosVideo::Teletype(uint8_t ch, uint8_t colour) {
  board_.ServiceCall(cost::kBiosCall + cost::kTeletype);
  uint8_t page = bda_.Get(bda::kActivePage);
  CursorInfo cursor = GetCursor(page);
  int row = cursor.row;
  int column = cursor.column;
  int rows = bda_.Get(bda::kRowsMinusOne) + 1;
  switch (ch) {
    case 0x07:
      return;  // the bell has no sound here
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0A:
      ++row;
      break;
    case 0x0D:
      column = 0;
      break;
    default:
      if (InText()) {
        auto at = static_cast<uint16_t>(bda_.Get(bda::kPageStart) + (row * kColumns + column) * 2);
        board_.Spend(cost::kTextCharacter);
        board_.vga().WriteText(at, ch);
      } else {
        board_.Spend(cost::kPlanarGlyph);
        DrawGlyph(ch, row, column, colour);
      }
      if (++column == kColumns) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row == rows) {
    row = rows - 1;
    uint8_t fill = 0;
    if (InText()) {
      auto at =
          static_cast<uint16_t>(bda_.Get(bda::kPageStart) + (row * kColumns + column) * 2 + 1);
      fill = board_.vga().ReadText(at);
    }
    Scroll(1, fill, 0, 0, static_cast<uint8_t>(rows - 1), kColumns - 1);
  }
  MoveCursor(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

VideoModeInfo BiosVideo::GetMode() const {
  return {bda_.Get(bda::kVideoMode), static_cast<uint8_t>(bda_.Get(bda::kColumns)),
          bda_.Get(bda::kActivePage)};
}

void BiosVideo::SetAllPaletteRegisters(const std::array<uint8_t, 17>& values) {
  board_.ServiceCall(cost::kBiosCall + values.size() * cost::kPaletteRegister);
  for (int i = 0; i < 16; ++i) board_.vga().SetPaletteRegister(i, values[i]);
  board_.vga().SetOverscan(values[16]);
}

void BiosVideo::SetDacRegister(uint8_t index, formats::Rgb6 colour) {
  board_.ServiceCall(cost::kBiosCall + cost::kDacIndex + cost::kDacEntry);
  board_.vga().SetDac(index, grey_summing_ ? GreySum(colour) : colour);
}

void BiosVideo::SetDacBlock(uint8_t first, std::span<const formats::Rgb6> colours) {
  board_.ServiceCall(cost::kBiosCall + cost::kDacIndex + colours.size() * cost::kDacEntry);
  for (size_t i = 0; i < colours.size(); ++i) {
    board_.vga().SetDac(static_cast<int>(first + i),
                        grey_summing_ ? GreySum(colours[i]) : colours[i]);
  }
}

FontInfo BiosVideo::GetFontInfo() const {
  return {bda_.Get(bda::kRowsMinusOne), bda_.Get(bda::kCharHeight)};
}

void BiosVideo::SelectScanLines(uint8_t /*setting*/) {
  board_.ServiceCall(cost::kBiosCall + cost::kSmallService);
}

void BiosVideo::SetGreyScaleSumming(bool on) {
  board_.ServiceCall(cost::kBiosCall + cost::kSmallService);
  grey_summing_ = on;
}

VideoState BiosVideo::QueryState() const {
  return {kStaticFunctionalityTable, bda_.Get(bda::kVideoMode), kDisplayVgaColour};
}

}  // namespace kn::firmware
