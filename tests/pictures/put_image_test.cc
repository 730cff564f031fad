#include "pictures/put_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "errors/runtime_error.h"
#include "planar/draw_line.h"
#include "planar/graphics_text.h"
#include "planar/kit_test_support.h"
#include "planar/latch_copy.h"

namespace kn::pictures {
namespace {

using kit_test::Gc;
using kit_test::MaskedWrite;
using kit_test::Seq;
using test::Grid;
using test::Planes;

// An array of the tests' own in the data segment, beyond the six.
constexpr PictureArray kTestArray{kDataSegment, 0x8000, 0x4000};

using ColourOf = uint8_t (*)(int i, int r);  // pixel i of row r

uint8_t Mixed(int i, int r) {
  return static_cast<uint8_t>((3 * i + 5 * r + 1) & 0x0F);
}

// Writes an ImageRecord of the given colours; the padding bits after the
// last pixel of each plane row are set, so that any that reached the page
// would show.
void WriteRecord(pc::Machine& machine, const PictureArray& array, int16_t width, int16_t height,
                 ColourOf colour = Mixed) {
  hardware::Memory& memory = machine.memory();
  const uint32_t base = array.address().Linear();
  memory.Write16(base, static_cast<uint16_t>(width));
  memory.Write16(base + 2, static_cast<uint16_t>(height));
  const int bytes = (width + 7) / 8;
  uint32_t at = base + 4;
  for (int r = 0; r < height; ++r) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int b = 0; b < bytes; ++b) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int i = 8 * b + bit;
          const bool set = i < width ? (colour(i, r) >> plane) & 1 : true;
          if (set) byte |= static_cast<uint8_t>(0x80 >> bit);
        }
        memory.Write8(at++, byte);
      }
    }
  }
}

class PutImageTest : public kit_test::PlanarMachineTest {
 protected:
  static constexpr console::GraphicsWindow kPage{.graphics_mode = true};

  void Put(int16_t x, int16_t y, uint16_t action = kActionReplace,
           const PictureArray& array = kTestArray) {
    PutImage(machine_, kPage, x, y, array, action);
  }

  // The error number a put raises, or 0.
  uint16_t ErrorOf(int16_t x, int16_t y, const console::GraphicsWindow& window = kPage,
                   const PictureArray& array = kTestArray, uint16_t action = kActionReplace) {
    try {
      PutImage(machine_, window, x, y, array, action);
    } catch (const errors::RuntimeError& error) {
      return error.number();
    }
    return 0;
  }

  std::vector<MaskedWrite> TracedPut(int16_t x, int16_t y, uint16_t action = kActionReplace) {
    hardware::VgaTrace trace;
    vga().SetTrace(&trace);
    Put(x, y, action);
    vga().SetTrace(nullptr);
    return kit_test::MaskedWrites(trace);
  }

  ::testing::AssertionResult InStateAfterPut() {
    const auto& gc = vga().graphics();
    if (!kit_test::InDefaultRegisterState(vga())) return kit_test::InDefaultRegisterState(vga());
    if (gc.reg[hardware::kGcColourCompare] != 0 || gc.reg[hardware::kGcReadMapSelect] != 3 ||
        vga().sequencer().index != hardware::kSeqMapMask || gc.index != hardware::kGcMode) {
      return ::testing::AssertionFailure()
             << "colour compare " << int{gc.reg[hardware::kGcColourCompare]} << ", read map "
             << int{gc.reg[hardware::kGcReadMapSelect]} << ", indices "
             << int{vga().sequencer().index} << " and " << int{gc.index};
    }
    return ::testing::AssertionSuccess();
  }
};

struct EdgeCase {
  int16_t x, width;
  std::vector<uint8_t> masks;  // of the bytes of one plane row
};

TEST_F(PutImageTest, WritesEachPlaneRowWithItsEdgeMasksAndKeepsTheNeighbours) {
  const EdgeCase cases[] = {
      {3, 16, {0x1F, 0xFF, 0xE0}},
      {5, 2, {0x06}},
      {8, 16, {0xFF, 0xFF}},
      {0, 13, {0xFF, 0xF8}},
      {7, 10, {0x01, 0xFF, 0x80}},
      {6, 2, {0x03}},
      {1, 7, {0x7F}},
      {4, 12, {0x0F, 0xFF}},
      {627, 13, {0x1F, 0xFF}},
      {9, 33, {0x7F, 0xFF, 0xFF, 0xFF, 0xC0}},
  };
  constexpr int16_t kY = 21, kHeight = 3;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << ", width " << c.width);
    kit_test::FillPattern(vga(), static_cast<uint32_t>(c.x));
    const Planes before = test::PlanesOf(vga());
    Grid expected = test::PageOf(vga());
    for (int r = 0; r < kHeight; ++r) {
      for (int i = 0; i < c.width; ++i) expected.at(c.x + i, kY + r) = Mixed(i, r);
    }
    WriteRecord(machine_, kTestArray, c.width, kHeight);
    vga().ResetCounters();
    const std::vector<MaskedWrite> writes = TracedPut(c.x, kY);

    size_t n = 0;
    for (int r = 0; r < kHeight; ++r) {
      for (int plane = 0; plane < 4; ++plane) {
        for (size_t j = 0; j < c.masks.size(); ++j, ++n) {
          ASSERT_LT(n, writes.size());
          EXPECT_EQ(writes[n].offset, (kY + r) * 80 + c.x / 8 + j);
          EXPECT_EQ(writes[n].bit_mask, c.masks[j]) << "row " << r << " plane " << plane;
          EXPECT_TRUE(writes[n].after_read);
        }
      }
    }
    EXPECT_EQ(writes.size(), n);
    EXPECT_EQ(vga().counters().reads, n);
    EXPECT_TRUE(test::SamePage(expected, test::PageOf(vga())));
    EXPECT_TRUE(
        kit_test::ChangedOffsets(before, test::PlanesOf(vga()), kit_test::kPageBytes).empty());
    EXPECT_TRUE(InStateAfterPut());
  }
}

TEST_F(PutImageTest, AlignedPictureGoesToThePageUnshifted) {
  WriteRecord(machine_, kTestArray, 24, 2);
  const std::vector<MaskedWrite> writes = TracedPut(16, 5);
  ASSERT_EQ(writes.size(), 2u * 4 * 3);
  for (size_t n = 0; n < writes.size(); ++n) {
    EXPECT_EQ(writes[n].bit_mask, 0xFF);
    EXPECT_EQ(writes[n].value, machine_.memory().Read8(kTestArray.address().Linear() + 4 +
                                                       static_cast<uint32_t>(n)));
  }
}

TEST_F(PutImageTest, ProgramsTheFunctionOnceAndFourRegistersPerPlaneRow) {
  struct SequenceCase {
    int16_t x, width;
    uint16_t action;
    uint8_t function;
    std::vector<uint8_t> masks;
  };
  const SequenceCase cases[] = {
      {5, 2, kActionReplace, 0x00, {0x06}},
      {0, 13, kActionOr, 0x10, {0xFF, 0xF8}},
      {3, 16, kActionXor, 0x18, {0x1F, 0xFF, 0xE0}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.x);
    WriteRecord(machine_, kTestArray, c.width, 2);
    hardware::VgaTrace trace;
    vga().SetTrace(&trace);
    Put(c.x, 100, c.action);
    vga().SetTrace(nullptr);

    hardware::VgaTrace expected = {Gc(hardware::kGcDataRotate, c.function)};
    for (int r = 0; r < 2; ++r) {
      for (uint8_t plane = 0; plane < 4; ++plane) {
        expected.push_back(Gc(hardware::kGcBitMask, c.masks.front()));
        expected.push_back(Gc(hardware::kGcMode, 0x00));
        expected.push_back(Gc(hardware::kGcReadMapSelect, plane));
        expected.push_back(Seq(hardware::kSeqMapMask, static_cast<uint8_t>(1 << plane)));
        for (size_t j = 0; j < c.masks.size(); ++j) {
          if (j > 0) expected.push_back(Gc(hardware::kGcBitMask, c.masks[j]));
          const auto offset = static_cast<uint16_t>((100 + r) * 80 + c.x / 8 + j);
          expected.push_back(kit_test::Read(offset));
          expected.push_back(kit_test::Write(offset));
        }
      }
    }
    for (const hardware::TraceOp& op :
         {Seq(hardware::kSeqMapMask, 0x0F), Gc(hardware::kGcEnableSetReset, 0x00),
          Gc(hardware::kGcColourCompare, 0x00), Gc(hardware::kGcDataRotate, 0x00),
          Gc(hardware::kGcBitMask, 0xFF), Gc(hardware::kGcColourDontCare, 0x0F),
          Gc(hardware::kGcMode, 0x00)}) {
      expected.push_back(op);
    }
    EXPECT_EQ(kit_test::WithoutMemoryValues(trace), expected);
  }
}

struct FitCase {
  int16_t x, y, width, height;
  bool fits;
};

TEST_F(PutImageTest, RefusesAPictureThatDoesNotFitBeforeDrawingAnything) {
  const FitCase cases[] = {
      {624, 0, 16, 1, true},     {625, 0, 16, 1, false},  {0, 470, 8, 10, true},
      {0, 471, 8, 10, false},    {632, 472, 8, 8, true},  {633, 472, 8, 8, false},
      {632, 473, 8, 8, false},   {639, 479, 1, 1, true},  {0, 0, 1, 1, true},
      {10, 10, 0, 4, false},     {10, 10, 8, 0, false},   {0, 0, 0, 1, false},
      {1, 0, 0, 1, false},       {0, 0, 1, 0, false},     {10, 10, -1, 4, false},
      {10, 10, 8, -3, false},    {-1, 0, 8, 1, false},    {-8, 0, 16, 1, false},
      {0, -1, 8, 1, false},      {0, -20, 8, 30, false},  {-32768, 0, 8, 1, false},
      {0, 0, -32768, 1, false},  {32767, 0, 1, 1, false}, {0, 0, 32767, 1, false},
      {100, 32767, 8, 1, false}, {-3, 0, 2, 1, false},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.x << "," << c.y << ") " << c.width << "x" << c.height);
    kit_test::FillPattern(vga(), 7);
    const Planes before = test::PlanesOf(vga());
    if (c.fits) {
      WriteRecord(machine_, kTestArray, c.width, c.height);
    } else {
      machine_.memory().Write16(kTestArray.address().Linear(), static_cast<uint16_t>(c.width));
      machine_.memory().Write16(kTestArray.address().Linear() + 2, static_cast<uint16_t>(c.height));
    }
    vga().ResetCounters();
    EXPECT_EQ(ErrorOf(c.x, c.y), c.fits ? 0 : errors::kIllegalFunctionCall);
    if (c.fits) {
      EXPECT_EQ(vga().PixelColour(c.x, c.y), Mixed(0, 0));
      EXPECT_EQ(vga().PixelColour(c.x + c.width - 1, c.y + c.height - 1),
                Mixed(c.width - 1, c.height - 1));
      EXPECT_TRUE(InStateAfterPut());
    } else {
      EXPECT_EQ(vga().counters().reads + vga().counters().writes + vga().counters().port_writes,
                0u);
      EXPECT_EQ(test::PlanesOf(vga()), before);
      EXPECT_TRUE(kit_test::InDefaultRegisterState(vga()));
    }
  }
}

TEST_F(PutImageTest, RefusesAPutInTextMode) {
  WriteRecord(machine_, kTestArray, 8, 8);
  machine_.video().SetMode(firmware::kBiosModeText);
  vga().ResetCounters();
  EXPECT_EQ(ErrorOf(0, 0, console::GraphicsWindow{.graphics_mode = false}),
            errors::kIllegalFunctionCall);
  EXPECT_EQ(vga().counters().reads + vga().counters().writes + vga().counters().port_writes, 0u);
}

TEST_F(PutImageTest, NeverReadsARecordPastItsArray) {
  struct CapacityCase {
    uint16_t capacity;
    int16_t width, height;
    bool fits;
  };
  const CapacityCase cases[] = {
      {20, 13, 2, true}, {19, 13, 2, false}, {36, 1, 8, true}, {35, 1, 8, false},
      {4, 8, 1, false},  {3, 8, 1, false},   {0, 8, 1, false},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << " bytes for " << c.width << "x" << c.height);
    kit_test::FillPattern(vga(), c.capacity);
    const Planes before = test::PlanesOf(vga());
    const PictureArray array{kDataSegment, 0x9000, c.capacity};
    WriteRecord(machine_, array, c.width, c.height);
    EXPECT_EQ(ErrorOf(40, 40, kPage, array), c.fits ? 0 : errors::kIllegalFunctionCall);
    EXPECT_EQ(test::PlanesOf(vga()) == before, !c.fits);
  }
}

TEST_F(PutImageTest, RefusesAnActionOutsideTheFive) {
  WriteRecord(machine_, kTestArray, 8, 8);
  vga().ResetCounters();
  EXPECT_EQ(ErrorOf(0, 0, kPage, kTestArray, 5), errors::kIllegalFunctionCall);
  EXPECT_EQ(vga().counters().reads + vga().counters().writes + vga().counters().port_writes, 0u);
}

TEST_F(PutImageTest, ReportsTheCallersPlace) {
  WriteRecord(machine_, kTestArray, 8, 8);
  const errors::CallSite here{0x1100, 0x0035};
  try {
    PutImage(machine_, kPage, -1, 0, kTestArray, kActionReplace, here);
    FAIL() << "no error";
  } catch (const errors::RuntimeError& error) {
    EXPECT_EQ(error.site(), here);
  }
}

struct ActionCase {
  uint16_t action;
  uint8_t (*result)(uint8_t page, uint8_t picture);
};

TEST_F(PutImageTest, CombinesEveryPixelByTheAction) {
  const ActionCase cases[] = {
      {kActionOr, [](uint8_t p, uint8_t c) { return uint8_t(p | c); }},
      {kActionAnd, [](uint8_t p, uint8_t c) { return uint8_t(p & c); }},
      {kActionInvertedReplace, [](uint8_t, uint8_t c) { return uint8_t(15 - c); }},
      {kActionReplace, [](uint8_t, uint8_t c) { return c; }},
      {kActionXor, [](uint8_t p, uint8_t c) { return uint8_t(p ^ c); }},
  };
  constexpr int16_t kX = 13, kY = 7, kWidth = 21, kHeight = 5;
  WriteRecord(machine_, kTestArray, kWidth, kHeight);
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.action);
    kit_test::FillPattern(vga(), 11);
    const Planes before = test::PlanesOf(vga());
    Grid expected = test::PageOf(vga());
    for (int r = 0; r < kHeight; ++r) {
      for (int i = 0; i < kWidth; ++i) {
        uint8_t& pixel = expected.at(kX + i, kY + r);
        pixel = c.result(pixel, Mixed(i, r));
      }
    }
    planar::SetGraphics(machine_, hardware::kGcSetReset, 0x07);
    Put(kX, kY, c.action);
    EXPECT_TRUE(test::SamePage(expected, test::PageOf(vga())));
    EXPECT_TRUE(
        kit_test::ChangedOffsets(before, test::PlanesOf(vga()), kit_test::kPageBytes).empty());
    EXPECT_TRUE(InStateAfterPut());
    EXPECT_EQ(vga().graphics().set_reset(), 0x07);  // not touched
  }
}

TEST_F(PutImageTest, XorTwiceRestoresThePage) {
  WriteRecord(machine_, kTestArray, 29, 6);
  kit_test::FillPattern(vga(), 12);
  const Planes before = test::PlanesOf(vga());
  Put(301, 17, kActionXor);
  EXPECT_NE(test::PlanesOf(vga()), before);
  Put(301, 17, kActionXor);
  EXPECT_EQ(test::PlanesOf(vga()), before);
}

TEST_F(PutImageTest, TheKitWorksAfterAnyPutAsAfterTheModeSwitch) {
  const auto draw_with_kit = [](pc::Machine& machine) {
    planar::DrawLine(machine, 0, 300, 200, 310, 0x0005);
    planar::DrawBox(machine, 20, 320, 90, 340, 0x180C);
    const hardware::FarPtr text{0x3000, 0};
    machine.memory().Write8(text.Linear(), 'K');
    machine.memory().Write8(text.Linear() + 1, 'n');
    planar::GraphicsText(machine, planar::kDisplay, 25, 3, {2, text}, 0x010E);
    planar::LatchCopy(machine, planar::kDisplay, 0, 300, 3, 12, 0xAA00,
                      planar::LatchDirection::kCapture);
    planar::LatchCopy(machine, planar::kDisplay, 40, 350, 3, 12, 0xAA00,
                      planar::LatchDirection::kPutBack);
  };
  pc::Machine fresh;
  fresh.video().SetMode(firmware::kBiosModePlanar);
  draw_with_kit(fresh);
  const Planes expected = test::PlanesOf(fresh.vga());

  WriteRecord(machine_, kTestArray, 11, 4);
  for (uint16_t action : {kActionOr, kActionAnd, kActionInvertedReplace, kActionXor}) {
    SCOPED_TRACE(action);
    machine_.video().SetMode(firmware::kBiosModePlanar);
    Put(101, 3, action);
    draw_with_kit(machine_);
    // Below the picture's scan lines the page is as the kit alone drew it.
    EXPECT_TRUE(kit_test::ChangedOffsets(expected, test::PlanesOf(vga()), 7 * 80).empty());
  }
}

}  // namespace
}  // namespace kn::pictures
