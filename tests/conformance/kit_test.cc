// The kit routines and the picture blit on their edge cases, over a page
// that holds a different byte in every plane: one trace per routine, a mark
// after every call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conformance/conformance_fixture.h"
#include "console/graphics_window.h"
#include "firmware/bios_video.h"
#include "pictures/picture_array.h"
#include "pictures/put_image.h"
#include "planar/display.h"
#include "planar/draw_line.h"
#include "planar/graphics_text.h"
#include "planar/latch_copy.h"
#include "planar/string_descriptor.h"

namespace kn::conformance {
namespace {

// The last byte of the visible page and the first one past the stores.
inline constexpr uint16_t kPageEnd = 38399;
inline constexpr uint16_t kStoresEnd = 42000;

// Where the cases keep their strings and picture records in main memory.
inline constexpr uint16_t kTextSegment = 0x3000;
inline constexpr uint16_t kRecordSegment = 0x4000;

class KitTest : public ConformanceTest {
 protected:
  KitTest() : recorder_(machine_) {}

  // Mode 12h, then a patterned page and patterned stores.
  void SetUpPage() {
    machine_.video().SetMode(firmware::kBiosModePlanar);
    FillPattern(machine_, 0, kStoresEnd);
  }

  pc::Machine machine_;
  TraceRecorder recorder_;
};

// --- DrawLine and DrawBox -------------------------------------------------

struct LineCase {
  int16_t x1, y1, x2, y2;
  uint16_t colour;  // colour in the low byte, raster function in the high byte
};

const LineCase kLines[] = {
    {100, 5, 100, 5, 0x000A},      // a single point
    {3, 10, 20, 10, 0x000C},       // horizontal, rightwards: masks 1Fh, FFh, F8h
    {20, 12, 3, 12, 0x000C},       // the same leftwards
    {0, 0, 11, 2, 0x000F},         // four writes over three scan lines
    {0, 20, 2, 21, 0x0009},        // the tie-break from either end
    {2, 23, 0, 22, 0x0009},        //
    {0, 30, 1, 32, 0x000E},        // steep
    {320, 60, 420, 90, 0x0001},    // the twelve cases from one point:
    {320, 60, 420, 30, 0x0002},    // x-major, all four directions
    {320, 60, 220, 90, 0x0003},    //
    {320, 60, 220, 30, 0x0005},    //
    {320, 60, 350, 110, 0x0006},   // y-major, all four directions
    {320, 60, 350, 10, 0x0007},    //
    {320, 60, 290, 110, 0x000B},   //
    {320, 60, 290, 10, 0x000D},    //
    {320, 62, 420, 62, 0x000E},    // horizontal both ways
    {320, 64, 220, 64, 0x0004},    //
    {322, 60, 322, 110, 0x0008},   // vertical both ways
    {324, 60, 324, 10, 0x000C},    //
    {320, 60, 360, 100, 0x000F},   // |dx| = |dy|
    {100, 40, 300, 45, 0x080A},    // AND
    {100, 50, 300, 55, 0x1008},    // OR
    {100, 60, 300, 65, 0x1306},    // 13h: OR, the rotate count plays no part
    {10, 70, 600, 100, 0x1805},    // XOR, twice: the page comes back
    {10, 70, 600, 100, 0x1805},    //
    {0, 479, 639, 0, 0x0007},      // corner to corner
    {639, 479, 639, 479, 0x000F},  // the last pixel
};

TEST_F(KitTest, DrawLineEqualsDosBox) {
  SetUpPage();
  for (const LineCase& line : kLines) {
    planar::DrawLine(machine_, line.x1, line.y1, line.x2, line.y2, line.colour);
    recorder_.Mark();
  }
  ExpectSameAsDosBox(recorder_);
}

const LineCase kBoxes[] = {
    {1, 1, 639, 479, 0x0004},      // the page frame
    {200, 100, 300, 150, 0x180F},  // XOR: the corners, written twice, come back
    {300, 150, 200, 100, 0x0809},  // corners given the other way round, AND
    {50, 50, 50, 50, 0x1003},      // a box of one pixel
    {60, 200, 60, 260, 0x000A},    // a box of no width
};

TEST_F(KitTest, DrawBoxEqualsDosBox) {
  SetUpPage();
  for (const LineCase& box : kBoxes) {
    planar::DrawBox(machine_, box.x1, box.y1, box.x2, box.y2, box.colour);
    recorder_.Mark();
  }
  ExpectSameAsDosBox(recorder_);
}

// --- GraphicsText ---------------------------------------------------------

struct TextCase {
  uint16_t row, col;
  std::string text;
  uint16_t colour;  // foreground in the low byte, background in the high byte
};

std::string AllCodes() {
  std::string codes;
  for (int c = 0; c < 256; ++c) codes.push_back(static_cast<char>(c));
  return codes;
}

const std::vector<TextCase>& TextCases() {
  static const std::vector<TextCase> cases = {
      {3, 25, "", 0x000F},                             // nothing drawn
      {3, 25, "Hello", 0x000F},                        // five opaque cells
      {5, 71, "0123456789", 0x000F},                   // ends in column 80, no wrap
      {4, 75, "ABCDEFGHIJ", 0x0207},                   // six on row 4, four on row 5
      {7, 80, "XY", 0x0E01},                           // column 80, then column 1
      {9, 1, std::string(208, 'W'), 0x000F},           // 80, 80 and 48
      {13, 1, AllCodes(), 0x0F02},                     // every glyph, background 2
      {20, 10, std::string("\r\n\0\xFF", 4), 0x0C03},  // codes are only glyphs
      {30, 1, "the last row", 0x0F00},                 // the bottom of the page
      {31, 1, "below the page", 0x0A05},               // lands in off-screen memory
  };
  return cases;
}

TEST_F(KitTest, GraphicsTextEqualsDosBox) {
  SetUpPage();
  for (const TextCase& c : TextCases()) {
    for (size_t i = 0; i < c.text.size(); ++i) {
      machine_.memory().Write8(hardware::Linear(kTextSegment, static_cast<uint16_t>(i)),
                               static_cast<uint8_t>(c.text[i]));
    }
    planar::StringDescriptor text{static_cast<uint16_t>(c.text.size()), {kTextSegment, 0}};
    planar::GraphicsText(machine_, planar::kDisplay, c.row, c.col, text, c.colour);
    recorder_.Mark();
  }
  ExpectSameAsDosBox(recorder_);
}

// --- LatchCopy ------------------------------------------------------------

inline constexpr uint16_t kGrapeStore = 0xAA00;
inline constexpr uint16_t kPatchStore = 0xAA28;
inline constexpr planar::LatchDirection kCapture = planar::LatchDirection::kCapture;
inline constexpr planar::LatchDirection kPutBack = planar::LatchDirection::kPutBack;

struct CopyCase {
  uint16_t byte_column, y, width, height, store;
  planar::LatchDirection direction;
  uint8_t bit_mask = planar::kAllBits;  // left in the registers before the call
  uint8_t function = planar::kReplace;
};

const CopyCase kCopies[] = {
    {4, 90, 1, 12, kPatchStore, kCapture},                       // the animation's two captures
    {7, 90, 1, 12, kGrapeStore, kCapture},                       //
    {4, 90, 1, 12, kPatchStore, kPutBack},                       // back where it came from
    {7, 93, 1, 12, kGrapeStore, kPutBack},                       // a frame of the fall
    {10, 20, 5, 7, kGrapeStore, kCapture},                       // 5 bytes by 7 lines, packed
    {60, 300, 5, 7, kGrapeStore, kPutBack},                      //
    {70, 300, 5, 7, kGrapeStore, planar::LatchDirection{1}},     // direction 1 as FFFFh
    {0, 0, 0, 5, kGrapeStore, kPutBack},                         // width 0: nothing moves
    {7, 475, 1, 12, kGrapeStore, kPutBack},                      // runs on below the page
    {30, 200, 3, 4, kGrapeStore, kPutBack, 0x0F, planar::kXor},  // bit mask and
    {40, 210, 3, 4, kGrapeStore, kCapture, 0x81, planar::kAnd},  // function ignored
};

TEST_F(KitTest, LatchCopyEqualsDosBox) {
  SetUpPage();
  for (const CopyCase& c : kCopies) {
    SetGraphics(machine_, hardware::kGcBitMask, c.bit_mask);
    SetGraphics(machine_, hardware::kGcDataRotate, c.function);
    planar::LatchCopy(machine_, planar::kDisplay, c.byte_column, c.y, c.width, c.height, c.store,
                      c.direction);
    SetGraphics(machine_, hardware::kGcBitMask, planar::kAllBits);
    SetGraphics(machine_, hardware::kGcDataRotate, planar::kReplace);
    recorder_.Mark();
  }
  ExpectSameAsDosBox(recorder_);
}

// --- PutImage -------------------------------------------------------------

struct PutCase {
  int16_t x, y, width, height;
  uint16_t action;
  uint32_t record;  // which pseudo-random picture of that size
};

const std::vector<PutCase>& PutCases() {
  static const std::vector<PutCase> cases = [] {
    std::vector<PutCase> c = {
        {3, 200, 16, 5, pictures::kActionReplace, 1},    // masks 1Fh, FFh, E0h
        {5, 210, 2, 4, pictures::kActionReplace, 2},     // one byte, mask 06h
        {8, 220, 24, 6, pictures::kActionReplace, 3},    // aligned, unshifted
        {627, 473, 13, 7, pictures::kActionReplace, 4},  // ends at 640 and 480
        {0, 0, 640, 2, pictures::kActionReplace, 5},     // the whole width
        {101, 300, 37, 9, pictures::kActionOr, 6},       // each action in turn
        {101, 300, 37, 9, pictures::kActionAnd, 7},
        {101, 300, 37, 9, pictures::kActionInvertedReplace, 8},
        {101, 300, 37, 9, pictures::kActionReplace, 9},
        {101, 300, 37, 9, pictures::kActionXor, 10},
        {101, 300, 37, 9, pictures::kActionXor, 10},  // twice: the page comes back
    };
    for (int16_t s = 0; s < 8; ++s) {  // every shift, with padding bits set
      c.push_back({static_cast<int16_t>(400 + s), static_cast<int16_t>(320 + 4 * s), 13, 3,
                   pictures::kActionReplace, static_cast<uint32_t>(20 + s)});
    }
    return c;
  }();
  return cases;
}

// Writes an ImageRecord of the size into main memory, its bytes (padding
// included) a mix of their position and the record's number.
pictures::PictureArray WriteRecord(pc::Machine& machine, int16_t width, int16_t height,
                                   uint32_t record) {
  auto size = static_cast<uint32_t>(formats::ImageRecordSize(width, height));
  machine.memory().Write16(hardware::Linear(kRecordSegment, 0), static_cast<uint16_t>(width));
  machine.memory().Write16(hardware::Linear(kRecordSegment, 2), static_cast<uint16_t>(height));
  for (uint32_t i = formats::kImageRecordHeaderSize; i < size; ++i) {
    uint32_t mixed = ((i + record * 7919u) * 2246822519u) >> 13;
    machine.memory().Write8(hardware::Linear(kRecordSegment, static_cast<uint16_t>(i)),
                            static_cast<uint8_t>(mixed));
  }
  return {kRecordSegment, 0, static_cast<uint16_t>(size)};
}

TEST_F(KitTest, PutImageEqualsDosBox) {
  SetUpPage();
  console::GraphicsWindow window;
  window.graphics_mode = true;
  for (const PutCase& c : PutCases()) {
    pictures::PictureArray picture = WriteRecord(machine_, c.width, c.height, c.record);
    pictures::PutImage(machine_, window, c.x, c.y, picture, c.action);
    recorder_.Mark();
  }
  ExpectSameAsDosBox(recorder_);
}

}  // namespace
}  // namespace kn::conformance
