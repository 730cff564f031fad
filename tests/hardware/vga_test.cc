// The planar display model, driven the way programs drive it: window reads
// and writes at A000h and register writes to the sequencer and graphics
// controller ports.
#include "hardware/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "firmware/bios_video.h"
#include "hardware/memory.h"
#include "hardware/ports.h"
#include "pc/machine.h"

namespace kn::hardware {
namespace {

using firmware::kBiosModeDontClear;
using firmware::kBiosModePlanar;
using firmware::kBiosModeText;
using pc::Machine;

using Planes = std::array<uint8_t, 4>;

inline constexpr uint16_t kSeq = ports::kSequencerIndex;
inline constexpr uint16_t kGc = ports::kGraphicsIndex;
inline constexpr uint16_t kCrtc = ports::kCrtcIndex;

// One register write: the unit's index port, the index and the value.
struct Reg {
  uint16_t port;
  uint8_t index;
  uint8_t value;
};

// The byte the tests write to, and a second byte whose planes differ, to
// load the latches from.
inline constexpr uint16_t kTarget = 1234;
inline constexpr uint16_t kSource = 4321;
inline constexpr Planes kTargetPlanes = {0x3C, 0xA5, 0x0F, 0xF0};
inline constexpr Planes kSourcePlanes = {0x11, 0x22, 0x44, 0x88};

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr uint16_t kBytesPerLine = 80;
inline constexpr uint16_t kFirstUnshown = 38'400;

class VgaTest : public ::testing::Test {
 protected:
  VgaTest() { machine_.video().SetMode(kBiosModePlanar); }

  void Set(const Reg& reg) {
    machine_.Out16(reg.port, static_cast<uint16_t>(reg.value << 8 | reg.index));
  }
  void Set(const std::vector<Reg>& regs) {
    for (const Reg& reg : regs) Set(reg);
  }
  uint8_t Read(uint16_t offset) { return machine_.memory().Read8(kVgaWindowStart + offset); }
  void Write(uint16_t offset, uint8_t value) {
    machine_.memory().Write8(kVgaWindowStart + offset, value);
  }
  void Fill(uint16_t offset, const Planes& planes) {
    for (int p = 0; p < 4; ++p) machine_.vga().PokePlane(p, offset, planes[p]);
  }
  Planes At(uint16_t offset) {
    Planes planes{};
    for (int p = 0; p < 4; ++p) planes[p] = vga().PeekPlane(p, offset);
    return planes;
  }
  static uint32_t Packed(const Planes& planes) {
    return uint32_t{planes[0]} | uint32_t{planes[1]} << 8 | uint32_t{planes[2]} << 16 |
           uint32_t{planes[3]} << 24;
  }
  int ColouredPixels() {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) count += vga().PixelColour(x, y) != 0;
    }
    return count;
  }
  Vga& vga() { return machine_.vga(); }

  Machine machine_;
};

TEST_F(VgaTest, PlainWriteInTheDefaultStateStoresTheByteInAllPlanes) {
  for (uint16_t offset : {uint16_t{0}, uint16_t{38'399}, kFirstUnshown, uint16_t{0xFFFF}}) {
    Write(offset, 0x5A);
    EXPECT_EQ(At(offset), (Planes{0x5A, 0x5A, 0x5A, 0x5A})) << "offset " << offset;
  }
}

struct PixelCase {
  int x, y;
  uint16_t offset;
  uint8_t mask;
};

TEST_F(VgaTest, PixelsLieAtTheirOffsetAndBit) {
  const PixelCase kCases[] = {
      {0, 0, 0, 0x80},  {7, 0, 0, 0x01},   {8, 0, 1, 0x80},          {639, 0, 79, 0x01},
      {0, 1, 80, 0x80}, {2, 5, 400, 0x20}, {639, 479, 38'399, 0x01},
  };
  for (const PixelCase& c : kCases) {
    machine_.video().SetMode(kBiosModePlanar);
    Set({{kGc, kGcMode, 0x02}, {kGc, kGcBitMask, c.mask}});
    Read(c.offset);
    Write(c.offset, 9);
    EXPECT_EQ(vga().PixelColour(c.x, c.y), 9) << c.x << "," << c.y;
    EXPECT_EQ(ColouredPixels(), 1) << c.x << "," << c.y;
  }
}

TEST_F(VgaTest, OffsetsFrom38400OnAreNotShown) {
  for (uint32_t offset = kFirstUnshown; offset <= 0xFFFF; ++offset) {
    Write(static_cast<uint16_t>(offset), 0xFF);
  }
  EXPECT_EQ(ColouredPixels(), 0);
  Write(kFirstUnshown - 1, 0xFF);
  EXPECT_EQ(ColouredPixels(), 8);
  for (int x = 632; x < kWidth; ++x) EXPECT_EQ(vga().PixelColour(x, kHeight - 1), 15);
}

TEST_F(VgaTest, PixelColourTakesBitPFromPlaneP) {
  // Colours 0, 1, 5, 15, 4, 12, 5, 7 from left to right.
  Fill(0, {0x73, 0x11, 0x3F, 0x14});
  const uint8_t kColours[] = {0, 1, 5, 15, 4, 12, 5, 7};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(vga().PixelColour(x, 0), kColours[x]) << x;
}

// What one write does: registers, which byte loads the latches, the value
// written, and the four plane bytes at the target afterwards.
struct WriteCase {
  std::string name;
  std::vector<Reg> regs;
  bool latch_from_source;
  uint8_t value;
  Planes expected;
};

class WritePipelineTest : public VgaTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WritePipelineTest, ReadThenWriteGivesThePlanes) {
  const WriteCase& c = GetParam();
  Fill(kTarget, kTargetPlanes);
  Fill(kSource, kSourcePlanes);
  Set(c.regs);
  Read(c.latch_from_source ? kSource : kTarget);
  Write(kTarget, c.value);
  EXPECT_EQ(At(kTarget), c.expected);
  EXPECT_EQ(At(kSource), kSourcePlanes);
}

const WriteCase kWriteCases[] = {
    {"Mode0Default", {}, false, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
    // Set/reset colour 4 XORed into pixel 2 only.
    {"Mode0SetResetXorBitMask20",
     {{kGc, kGcEnableSetReset, 0x0F},
      {kGc, kGcSetReset, 0x04},
      {kGc, kGcDataRotate, 0x18},
      {kGc, kGcBitMask, 0x20}},
     false,
     0xFF,
     {0x3C, 0xA5, 0x2F, 0xF0}},
    {"Mode0SetResetXorIgnoresTheData",
     {{kGc, kGcEnableSetReset, 0x0F},
      {kGc, kGcSetReset, 0x04},
      {kGc, kGcDataRotate, 0x18},
      {kGc, kGcBitMask, 0x20}},
     false,
     0x00,
     {0x3C, 0xA5, 0x2F, 0xF0}},
    {"Mode0Replace", {{kGc, kGcDataRotate, 0x00}}, false, 0xCC, {0xCC, 0xCC, 0xCC, 0xCC}},
    {"Mode0And", {{kGc, kGcDataRotate, 0x08}}, false, 0xCC, {0x0C, 0x84, 0x0C, 0xC0}},
    {"Mode0Or", {{kGc, kGcDataRotate, 0x10}}, false, 0xCC, {0xFC, 0xED, 0xCF, 0xFC}},
    {"Mode0Xor", {{kGc, kGcDataRotate, 0x18}}, false, 0xCC, {0xF0, 0x69, 0xC3, 0x3C}},
    {"Mode0XorBitMask0F",
     {{kGc, kGcDataRotate, 0x18}, {kGc, kGcBitMask, 0x0F}},
     false,
     0xCC,
     {0x30, 0xA9, 0x03, 0xFC}},
    // A clear bit mask writes the latches back: a copy from the byte read.
    {"Mode0BitMask00WritesTheLatches", {{kGc, kGcBitMask, 0x00}}, true, 0xFF, kSourcePlanes},
    {"Mode0SetResetOnSomePlanes",
     {{kGc, kGcEnableSetReset, 0x05}, {kGc, kGcSetReset, 0x01}},
     false,
     0x5A,
     {0xFF, 0x5A, 0x00, 0x5A}},
    {"Mode0SetResetIsNotRotated",
     {{kGc, kGcEnableSetReset, 0x0F}, {kGc, kGcSetReset, 0x0A}, {kGc, kGcDataRotate, 0x04}},
     false,
     0x12,
     {0x00, 0xFF, 0x00, 0xFF}},
    {"Mode0SetResetWithoutEnableHasNoEffect",
     {{kGc, kGcSetReset, 0x0F}},
     false,
     0x5A,
     {0x5A, 0x5A, 0x5A, 0x5A}},
    {"Mode0RotateThenAnd", {{kGc, kGcDataRotate, 0x08 | 4}}, false, 0x0F, {0x30, 0xA0, 0x00, 0xF0}},
    {"Mode0UpperBitsOfRotateIgnored",
     {{kGc, kGcDataRotate, 0xE0}},
     false,
     0x5A,
     {0x5A, 0x5A, 0x5A, 0x5A}},
    {"Mode0MapMask01", {{kSeq, kSeqMapMask, 0x01}}, false, 0x5A, {0x5A, 0xA5, 0x0F, 0xF0}},
    {"Mode0MapMask0A", {{kSeq, kSeqMapMask, 0x0A}}, false, 0x5A, {0x3C, 0x5A, 0x0F, 0x5A}},
    {"Mode0MapMaskUpperBitsIgnored",
     {{kSeq, kSeqMapMask, 0xF1}},
     false,
     0x5A,
     {0x5A, 0xA5, 0x0F, 0xF0}},
    {"Mode0MapMask00ChangesNothing", {{kSeq, kSeqMapMask, 0x00}}, false, 0x5A, kTargetPlanes},
    // Write mode 1: the latches, whatever the data, function or bit mask.
    {"Mode1Copies00", {{kGc, kGcMode, 0x01}}, true, 0x00, kSourcePlanes},
    {"Mode1CopiesFF", {{kGc, kGcMode, 0x01}}, true, 0xFF, kSourcePlanes},
    {"Mode1IgnoresFunctionAndBitMask",
     {{kGc, kGcMode, 0x01}, {kGc, kGcDataRotate, 0x18 | 3}, {kGc, kGcBitMask, 0x0F}},
     true,
     0x5A,
     kSourcePlanes},
    {"Mode1IgnoresSetReset",
     {{kGc, kGcMode, 0x01}, {kGc, kGcEnableSetReset, 0x0F}, {kGc, kGcSetReset, 0x0F}},
     true,
     0x5A,
     kSourcePlanes},
    {"Mode1MapMask01",
     {{kGc, kGcMode, 0x01}, {kSeq, kSeqMapMask, 0x01}},
     true,
     0x5A,
     {0x11, 0xA5, 0x0F, 0xF0}},
    // Write mode 2: the low four bits are a colour.
    {"Mode2ReplaceColour6", {{kGc, kGcMode, 0x02}}, false, 0x06, {0x00, 0xFF, 0xFF, 0x00}},
    {"Mode2UpperBitsIgnored", {{kGc, kGcMode, 0x02}}, false, 0xF6, {0x00, 0xFF, 0xFF, 0x00}},
    {"Mode2BitMask81",
     {{kGc, kGcMode, 0x02}, {kGc, kGcBitMask, 0x81}},
     false,
     0x06,
     {0x3C, 0xA5, 0x8F, 0x70}},
    {"Mode2And",
     {{kGc, kGcMode, 0x02}, {kGc, kGcDataRotate, 0x08}},
     false,
     0x0A,
     {0x00, 0xA5, 0x00, 0xF0}},
    {"Mode2Or",
     {{kGc, kGcMode, 0x02}, {kGc, kGcDataRotate, 0x10}},
     false,
     0x0A,
     {0x3C, 0xFF, 0x0F, 0xFF}},
    {"Mode2Xor",
     {{kGc, kGcMode, 0x02}, {kGc, kGcDataRotate, 0x18}},
     false,
     0x0A,
     {0x3C, 0x5A, 0x0F, 0x0F}},
    {"Mode2IgnoresRotate",
     {{kGc, kGcMode, 0x02}, {kGc, kGcDataRotate, 0x03}},
     false,
     0x06,
     {0x00, 0xFF, 0xFF, 0x00}},
    {"Mode2IgnoresSetReset",
     {{kGc, kGcMode, 0x02}, {kGc, kGcEnableSetReset, 0x0F}, {kGc, kGcSetReset, 0x09}},
     false,
     0x06,
     {0x00, 0xFF, 0xFF, 0x00}},
    {"Mode2MapMask01",
     {{kGc, kGcMode, 0x02}, {kSeq, kSeqMapMask, 0x01}},
     false,
     0x0F,
     {0xFF, 0xA5, 0x0F, 0xF0}},
    {"Mode2UpperModeBitsIgnored", {{kGc, kGcMode, 0x42}}, false, 0x06, {0x00, 0xFF, 0xFF, 0x00}},
    // Write mode 3: set/reset is the colour, the rotated data ANDs the bit mask.
    {"Mode3",
     {{kGc, kGcMode, 0x03}, {kGc, kGcSetReset, 0x06}},
     false,
     0xF0,
     {0x0C, 0xF5, 0xFF, 0x00}},
    {"Mode3RotatedDataAndBitMask",
     {{kGc, kGcMode, 0x03},
      {kGc, kGcSetReset, 0x0F},
      {kGc, kGcDataRotate, 0x01},
      {kGc, kGcBitMask, 0x0F}},
     false,
     0xF0,
     {0x3C, 0xAD, 0x0F, 0xF8}},
    {"Mode3MapMask01",
     {{kGc, kGcMode, 0x03}, {kGc, kGcSetReset, 0x0F}, {kSeq, kSeqMapMask, 0x01}},
     false,
     0xF0,
     {0xFC, 0xA5, 0x0F, 0xF0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WritePipelineTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& test) { return test.param.name; });

TEST_F(VgaTest, RotateCountTurnsTheByteRight) {
  const uint8_t kRotated[8] = {0x81, 0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03};
  for (uint8_t count = 0; count < 8; ++count) {
    Set({kGc, kGcDataRotate, count});
    Write(kTarget, 0x81);
    uint8_t r = kRotated[count];
    EXPECT_EQ(At(kTarget), (Planes{r, r, r, r})) << "count " << int{count};
  }
}

TEST_F(VgaTest, ReadMapSelectChoosesThePlaneARead0Returns) {
  Fill(kSource, kSourcePlanes);
  const struct {
    uint8_t select;
    uint8_t expected;
  } kCases[] = {{0, 0x11}, {1, 0x22}, {2, 0x44}, {3, 0x88}, {0x07, 0x88}, {0xFC, 0x11}};
  for (const auto& c : kCases) {
    Set({kGc, kGcReadMapSelect, c.select});
    EXPECT_EQ(Read(kSource), c.expected) << "select " << int{c.select};
  }
}

TEST_F(VgaTest, ReadMode1ComparesColoursWhereDontCareSelects) {
  // Colours 0, 1, 5, 15, 4, 12, 5, 7 from left to right.
  Fill(kSource, {0x73, 0x11, 0x3F, 0x14});
  const struct {
    uint8_t compare;
    uint8_t dont_care;
    uint8_t expected;
  } kCases[] = {
      {5, 0x0F, 0x22},  {4, 0x0F, 0x08}, {4, 0x07, 0x0C}, {0, 0x0F, 0x80},
      {15, 0x0F, 0x10}, {1, 0x01, 0x73}, {9, 0x00, 0xFF}, {0xF5, 0xFF, 0x22},
  };
  Set({kGc, kGcMode, 0x08});
  for (const auto& c : kCases) {
    Set({{kGc, kGcColourCompare, c.compare}, {kGc, kGcColourDontCare, c.dont_care}});
    EXPECT_EQ(Read(kSource), c.expected)
        << "compare " << int{c.compare} << " don't care " << int{c.dont_care};
  }
}

TEST_F(VgaTest, EveryReadLoadsAllFourLatches) {
  const std::vector<Reg> kReadSettings[] = {
      {},
      {{kGc, kGcReadMapSelect, 2}},
      {{kGc, kGcMode, 0x08}},
      {{kGc, kGcMode, 0x09}, {kGc, kGcColourDontCare, 0x00}},
  };
  for (const auto& regs : kReadSettings) {
    machine_.video().SetMode(kBiosModePlanar);
    Fill(kSource, kSourcePlanes);
    Fill(kTarget, kTargetPlanes);
    Set(regs);
    Read(kSource);
    EXPECT_EQ(vga().latches(), Packed(kSourcePlanes));
    // Writes leave the latches alone: two write-mode-1 stores copy the same byte.
    Set({kGc, kGcMode, 0x01});
    Write(kTarget, 0);
    Write(kTarget + 1, 0);
    EXPECT_EQ(At(kTarget), kSourcePlanes);
    EXPECT_EQ(At(kTarget + 1), kSourcePlanes);
    EXPECT_EQ(vga().latches(), Packed(kSourcePlanes));
  }
}

TEST_F(VgaTest, PeeksLeaveTheLatchesAlone) {
  Fill(kSource, kSourcePlanes);
  Fill(kTarget, kTargetPlanes);
  Read(kTarget);
  machine_.memory().Peek8(kVgaWindowStart + kSource);
  vga().PeekPlane(0, kSource);
  EXPECT_EQ(vga().latches(), Packed(kTargetPlanes));
  EXPECT_EQ(vga().counters().reads, 1u);
}

TEST_F(VgaTest, SixteenBitWritesEqualIndexThenData) {
  const Reg kCases[] = {
      {kSeq, kSeqMapMask, 0x05},     {kGc, kGcSetReset, 0x0C},       {kGc, kGcEnableSetReset, 0x0A},
      {kGc, kGcColourCompare, 0x03}, {kGc, kGcDataRotate, 0x1D},     {kGc, kGcReadMapSelect, 0x02},
      {kGc, kGcMode, 0x0A},          {kGc, kGcColourDontCare, 0x06}, {kGc, kGcBitMask, 0x42},
  };
  for (const Reg& c : kCases) {
    Machine by_word;
    Machine by_byte;
    by_word.Out16(c.port, static_cast<uint16_t>(c.value << 8 | c.index));
    by_byte.Out8(c.port, c.index);
    by_byte.Out8(c.port + 1, c.value);
    EXPECT_EQ(by_word.vga().sequencer().reg, by_byte.vga().sequencer().reg);
    EXPECT_EQ(by_word.vga().graphics().reg, by_byte.vga().graphics().reg);
    EXPECT_EQ(by_word.vga().sequencer().index, by_byte.vga().sequencer().index);
    EXPECT_EQ(by_word.vga().graphics().index, by_byte.vga().graphics().index);
    const auto& reg =
        c.port == kSeq ? by_word.vga().sequencer().reg.data() : by_word.vga().graphics().reg.data();
    EXPECT_EQ(reg[c.index], c.value);
    // The register reads back through the data port.
    EXPECT_EQ(by_word.In8(c.port + 1), c.value);
    EXPECT_EQ(by_word.vga().counters().port_writes, 1u);
    EXPECT_EQ(by_byte.vga().counters().port_writes, 2u);
  }
}

TEST_F(VgaTest, DataPortAloneWritesTheSelectedIndex) {
  // As a line routine does: select the bit mask once, then only write values.
  Set({kGc, kGcBitMask, 0xFF});
  for (uint8_t mask : std::initializer_list<uint8_t>{0x80, 0x40, 0x01}) {
    machine_.Out8(ports::kGraphicsData, mask);
    EXPECT_EQ(vga().graphics().bit_mask(), mask);
  }
  Set({kSeq, kSeqMapMask, 0x0F});
  machine_.Out8(ports::kSequencerData, 0x04);
  EXPECT_EQ(vga().sequencer().map_mask(), 0x04);
  EXPECT_EQ(vga().graphics().bit_mask(), 0x01);
}

TEST_F(VgaTest, WordWriteToADataPortSpillsIntoTheNextPort) {
  // OUT DX,AX writes AL to DX and AH to DX+1.
  Set({kGc, kGcBitMask, 0xFF});
  machine_.Out16(ports::kGraphicsData, 0x1234);
  EXPECT_EQ(vga().graphics().bit_mask(), 0x34);
  EXPECT_EQ(vga().counters().port_writes, 2u);
}

TEST_F(VgaTest, IndexesBeyondTheRegistersAreIgnored) {
  Set({kGc, kGcBitMask, 0xFF});
  auto gc = vga().graphics().reg;
  auto seq = vga().sequencer().reg;
  machine_.Out16(kGc, 0x5A0F);
  machine_.Out16(kSeq, 0x5A07);
  EXPECT_EQ(vga().graphics().reg, gc);
  EXPECT_EQ(vga().sequencer().reg, seq);
}

// The CRTC's start address (0Ch high, 0Dh low) through its index and data
// ports; the rest of the CRTC is not there.
TEST_F(VgaTest, CrtcStartAddressThroughItsPorts) {
  EXPECT_EQ(vga().crtc().start_address(), 0);
  uint64_t port_writes = vga().counters().port_writes;
  machine_.Out8(kCrtc, kCrtcStartHigh);
  machine_.Out8(ports::kCrtcData, 0x12);
  machine_.Out16(kCrtc, 0x3400 | kCrtcStartLow);  // index and data at once
  EXPECT_EQ(vga().crtc().start_address(), 0x1234);
  EXPECT_EQ(vga().counters().port_writes, port_writes + 3);
  EXPECT_EQ(machine_.In8(kCrtc), kCrtcStartLow);
  EXPECT_EQ(machine_.In8(ports::kCrtcData), 0x34);
  machine_.Out8(kCrtc, kCrtcStartHigh);
  EXPECT_EQ(machine_.In8(ports::kCrtcData), 0x12);

  const uint8_t kCursorLocationHigh = 0x0E;
  machine_.Out16(kCrtc, 0x5600 | kCursorLocationHigh);
  EXPECT_EQ(vga().crtc().start_address(), 0x1234) << "other registers leave the start";
  EXPECT_EQ(machine_.In8(ports::kCrtcData), 0xFF);
}

TEST_F(VgaTest, ModeSetLeavesTheDefaultRegisterStateAndClearsThePlanes) {
  const std::vector<Reg> kScramble = {
      {kSeq, kSeqMapMask, 0x03},     {kGc, kGcSetReset, 0x0F},       {kGc, kGcEnableSetReset, 0x0F},
      {kGc, kGcColourCompare, 0x0F}, {kGc, kGcDataRotate, 0x1F},     {kGc, kGcReadMapSelect, 0x03},
      {kGc, kGcMode, 0x0B},          {kGc, kGcColourDontCare, 0x00}, {kGc, kGcBitMask, 0x00},
      {kCrtc, kCrtcStartHigh, 0x12}, {kCrtc, kCrtcStartLow, 0x34},
  };
  Set(kScramble);
  for (uint32_t offset = 0; offset <= 0xFFFF; ++offset) {
    Fill(static_cast<uint16_t>(offset), kTargetPlanes);
  }
  machine_.video().SetMode(kBiosModePlanar);

  const auto& seq = vga().sequencer();
  const auto& gc = vga().graphics();
  EXPECT_EQ(seq.map_mask(), 0x0F);
  EXPECT_EQ(gc.enable_set_reset(), 0x00);
  EXPECT_EQ(gc.rotate_count(), 0);
  EXPECT_EQ(gc.function(), 0);
  EXPECT_EQ(gc.write_mode(), 0);
  EXPECT_EQ(gc.read_mode(), 0);
  EXPECT_EQ(gc.read_map(), 0);
  EXPECT_EQ(gc.colour_dont_care(), 0x0F);
  EXPECT_EQ(gc.bit_mask(), 0xFF);
  EXPECT_EQ(vga().crtc().start_address(), 0);
  EXPECT_EQ(vga().display_mode(), DisplayMode::kPlanar640x480);
  for (uint32_t offset = 0; offset <= 0xFFFF; ++offset) {
    ASSERT_EQ(vga().PeekPacked(static_cast<uint16_t>(offset)), 0u) << offset;
  }
  // And in that state a plain write is stored unchanged.
  Write(kTarget, 0x5A);
  EXPECT_EQ(At(kTarget), (Planes{0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST_F(VgaTest, ModeSetWithBit7KeepsThePlanes) {
  Fill(kTarget, kTargetPlanes);
  machine_.video().SetMode(kBiosModePlanar | kBiosModeDontClear);
  EXPECT_EQ(At(kTarget), kTargetPlanes);
  EXPECT_EQ(vga().graphics().bit_mask(), 0xFF);
}

TEST_F(VgaTest, TextModeSetClearsTextMemoryToBlanks) {
  for (uint32_t a = kTextMemoryStart; a < kTextMemoryEnd; ++a) machine_.memory().Write8(a, 0x55);
  machine_.video().SetMode(kBiosModeText | kBiosModeDontClear);
  EXPECT_EQ(machine_.memory().Peek16(kTextMemoryStart), 0x5555);
  machine_.video().SetMode(kBiosModeText);
  EXPECT_EQ(vga().display_mode(), DisplayMode::kText80x25);
  for (uint32_t a = kTextMemoryStart; a < kTextMemoryEnd; a += 2) {
    ASSERT_EQ(machine_.memory().Peek16(a), 0x0720) << std::hex << a;
  }
}

TEST_F(VgaTest, CountersCountWindowAccessesAndPortWrites) {
  struct Step {
    const char* what;
    std::function<void()> run;
    uint64_t reads, writes, port_writes;  // totals after the step
  };
  Memory& memory = machine_.memory();
  machine_.vga().ResetCounters();
  const Step kSteps[] = {
      {"read", [&] { Read(0); }, 1, 0, 0},
      {"write", [&] { Write(0, 1); }, 1, 1, 0},
      {"word read", [&] { memory.Read16(kVgaWindowStart + 2); }, 3, 1, 0},
      {"word write", [&] { memory.Write16(kVgaWindowStart + 2, 0); }, 3, 3, 0},
      {"Out16",
       [&] {
         Set({kGc, kGcBitMask, 0xFF});
       },
       3, 3, 1},
      {"Out8 index and data",
       [&] {
         machine_.Out8(kGc, kGcBitMask);
         machine_.Out8(ports::kGraphicsData, 0xFF);
       },
       3, 3, 3},
      {"peeks",
       [&] {
         memory.Peek8(kVgaWindowStart);
         memory.Peek16(kVgaWindowStart);
       },
       3, 3, 3},
      {"text memory",
       [&] {
         memory.Write8(kTextMemoryStart, 'A');
         memory.Read8(kTextMemoryStart);
       },
       3, 3, 3},
      {"plain memory",
       [&] {
         memory.Write8(0x500, 1);
         memory.Read8(0x500);
       },
       3, 3, 3},
      {"port of another device", [&] { machine_.Out8(ports::kPicMask, 0xFC); }, 3, 3, 3},
      {"BIOS mode set", [&] { machine_.video().SetMode(kBiosModePlanar); }, 3, 3, 3},
  };
  for (const Step& step : kSteps) {
    step.run();
    EXPECT_EQ(vga().counters().reads, step.reads) << step.what;
    EXPECT_EQ(vga().counters().writes, step.writes) << step.what;
    EXPECT_EQ(vga().counters().port_writes, step.port_writes) << step.what;
  }
  machine_.vga().ResetCounters();
  EXPECT_EQ(vga().counters().reads + vga().counters().writes + vga().counters().port_writes, 0u);
}

void DoSomeVgaWork(Machine& machine) {
  machine.Out16(kGc, 0x0205);
  machine.Out8(kSeq, kSeqMapMask);
  machine.Out8(ports::kSequencerData, 0x0F);
  machine.memory().Read8(kVgaWindowStart + 10);
  machine.memory().Write8(kVgaWindowStart + 11, 0x33);
  machine.memory().Write8(kTextMemoryStart, 'A');
  machine.video().SetMode(kBiosModePlanar);
  machine.Out16(kGc, 0x0005);
}

TEST_F(VgaTest, TraceRecordsPortWritesAndWindowAccessesInOrder) {
  Fill(10, {0x40, 0x41, 0x42, 0x43});
  VgaTrace trace;
  machine_.vga().SetTrace(&trace);
  DoSomeVgaWork(machine_);
  const VgaTrace kExpected = {
      {TraceKind::kOut16, kGc, 0x0205},
      {TraceKind::kOut8, kSeq, kSeqMapMask},
      {TraceKind::kOut8, ports::kSequencerData, 0x0F},
      {TraceKind::kRead, 10, 0x40},
      {TraceKind::kWrite, 11, 0x33},
      {TraceKind::kModeSet, 0, kBiosModePlanar},
      {TraceKind::kOut16, kGc, 0x0005},
  };
  EXPECT_EQ(trace, kExpected);

  machine_.vga().SetTrace(nullptr);
  DoSomeVgaWork(machine_);
  EXPECT_EQ(trace.size(), kExpected.size());
}

TEST_F(VgaTest, NothingIsRecordedBeforeATraceIsGiven) {
  DoSomeVgaWork(machine_);
  VgaTrace trace;
  machine_.vga().SetTrace(&trace);
  EXPECT_TRUE(trace.empty());
  machine_.vga().Mark(7);
  EXPECT_EQ(trace, (VgaTrace{{TraceKind::kMark, 0, 7}}));
}

TEST_F(VgaTest, DacPortsStepThroughRedGreenBlueAndOnToTheNextEntry) {
  machine_.Out8(ports::kDacWriteIndex, 14);
  for (uint8_t level : std::initializer_list<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x45, 0x3F}) {
    machine_.Out8(ports::kDacData, level);
  }
  EXPECT_EQ(vga().dac()[14], (formats::Rgb6{1, 2, 3}));
  EXPECT_EQ(vga().dac()[15], (formats::Rgb6{4, 5, 63}));  // six bits a level
  machine_.Out8(ports::kDacReadIndex, 14);
  std::vector<uint8_t> read;
  for (int i = 0; i < 6; ++i) read.push_back(machine_.In8(ports::kDacData));
  EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3, 4, 5, 63}));
}

TEST_F(VgaTest, AttributePortTakesIndexThenDataAfterTheFlipFlopIsReset) {
  machine_.In8(ports::kInputStatus1);
  machine_.Out8(ports::kAttributeIndex, 0x05);
  machine_.Out8(ports::kAttributeIndex, 0x3E);
  machine_.Out8(ports::kAttributeIndex, 0x11);
  machine_.Out8(ports::kAttributeIndex, 0x10);
  EXPECT_EQ(vga().attribute().palette[5], 0x3E);
  EXPECT_EQ(vga().attribute().overscan, 0x10);
  // A read of the input status register starts again with an index.
  machine_.Out8(ports::kAttributeIndex, 0x06);
  machine_.In8(ports::kInputStatus1);
  machine_.Out8(ports::kAttributeIndex, 0x07);
  machine_.Out8(ports::kAttributeIndex, 0x2A);
  EXPECT_EQ(vga().attribute().palette[7], 0x2A);
  EXPECT_EQ(vga().attribute().palette[6], 0x14);
}

// A plane-by-plane reading of the write rules, to check the all-planes
// implementation against over many random register states.
uint8_t Combine(int function, uint8_t data, uint8_t latch) {
  switch (function) {
    case 1:
      return data & latch;
    case 2:
      return data | latch;
    case 3:
      return data ^ latch;
    default:
      return data;
  }
}

uint8_t RotateRight(uint8_t v, int count) {
  return static_cast<uint8_t>(count == 0 ? v : (v >> count) | (v << (8 - count)));
}

struct RandomState {
  uint8_t map_mask, set_reset, enable, rotate, mode, bit_mask;
};

Planes ExpectedWrite(const RandomState& s, const Planes& before, const Planes& latch,
                     uint8_t value) {
  Planes out = before;
  int count = s.rotate & 7;
  int function = (s.rotate >> 3) & 3;
  for (int p = 0; p < 4; ++p) {
    if (!(s.map_mask >> p & 1)) continue;
    uint8_t sr = (s.set_reset >> p & 1) ? 0xFF : 0x00;
    uint8_t mask = s.bit_mask;
    uint8_t data;
    switch (s.mode & 3) {
      case 0:
        data = (s.enable >> p & 1) ? sr : RotateRight(value, count);
        break;
      case 1:
        out[p] = latch[p];
        continue;
      case 2:
        data = (value >> p & 1) ? 0xFF : 0x00;
        break;
      default:
        data = sr;
        mask &= RotateRight(value, count);
        break;
    }
    uint8_t result = Combine(function, data, latch[p]);
    out[p] = static_cast<uint8_t>((result & mask) | (latch[p] & ~mask));
  }
  return out;
}

TEST_F(VgaTest, AllPlanesAtOnceAgreesWithPlaneByPlaneRules) {
  std::mt19937 random(20240607);
  auto byte = [&] { return static_cast<uint8_t>(random()); };
  for (int i = 0; i < 4000; ++i) {
    RandomState s{byte(), byte(), byte(), byte(), static_cast<uint8_t>(byte() & 0x03), byte()};
    Planes before{byte(), byte(), byte(), byte()};
    Planes source{byte(), byte(), byte(), byte()};
    bool from_source = random() & 1;
    uint8_t value = byte();
    Fill(kTarget, before);
    Fill(kSource, source);
    Set({{kSeq, kSeqMapMask, s.map_mask},
         {kGc, kGcSetReset, s.set_reset},
         {kGc, kGcEnableSetReset, s.enable},
         {kGc, kGcDataRotate, s.rotate},
         {kGc, kGcMode, s.mode},
         {kGc, kGcBitMask, s.bit_mask}});
    Read(from_source ? kSource : kTarget);
    Write(kTarget, value);
    ASSERT_EQ(At(kTarget), ExpectedWrite(s, before, from_source ? source : before, value))
        << "case " << i << " mode " << int{s.mode} << " rotate " << int{s.rotate};
  }
}

}  // namespace
}  // namespace kn::hardware
