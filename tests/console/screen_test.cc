// Screen modes, clearing and the cursor.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "console/console.h"
#include "console/console_test_support.h"
#include "console/palette.h"
#include "firmware/bios_data_area.h"
#include "firmware/bios_video.h"

namespace kn::console {
namespace {

using console_test::BiosCursor;
using hardware::TraceKind;
using pc::Machine;
using pc::MachineConfig;

inline constexpr uint16_t kHiddenCursor = 0x2707;

uint8_t BiosMode(Machine& machine) {
  return machine.bda().Get(firmware::bda::kVideoMode);
}

int ModeSets(const hardware::VgaTrace& trace) {
  int count = 0;
  for (const hardware::TraceOp& op : trace) count += op.kind == TraceKind::kModeSet;
  return count;
}

uint16_t RaisedBy(auto&& call) {
  try {
    call();
  } catch (const errors::RuntimeError& error) {
    return error.number();
  }
  return 0;
}

TEST(SetScreenMode, TextModeAtStartSetsNoModeAndKeepsTheScreen) {
  Machine machine;
  console_test::ScribbleText(machine);
  hardware::VgaTrace trace;
  machine.vga().SetTrace(&trace);
  Console console(machine);
  console.screen().SetScreenMode(kTextMode);
  EXPECT_EQ(ModeSets(trace), 0);
  EXPECT_EQ(console_test::Row(machine, 1), std::string(80, '#'));
  EXPECT_EQ(machine.vga().attribute().palette, firmware::kEgaPalette);
}

TEST(SetScreenMode, PlanarModeLoadsItsPaletteAndOpensTheWholePage) {
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kTextMode);
  console.screen().SetScreenMode(kPlanarMode);
  const hardware::Vga& vga = machine.vga();
  EXPECT_EQ(BiosMode(machine), firmware::kBiosModePlanar);
  EXPECT_EQ(vga.display_mode(), hardware::DisplayMode::kPlanar640x480);
  EXPECT_EQ(vga.attribute().palette, kPlanarModePalette);
  EXPECT_EQ(vga.attribute().overscan, kPlanarModeBorder);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga.dac()[i], kPlanarModeDac[i]) << i;
  EXPECT_EQ(vga.dac()[16], (formats::Rgb6{0, 0, 0}));
  EXPECT_EQ(console.screen().screen_mode(), kPlanarMode);
  const GraphicsWindow& window = console.screen().graphics_window();
  EXPECT_TRUE(window.graphics_mode);
  EXPECT_EQ(window.x_min, 0);
  EXPECT_EQ(window.y_min, 0);
  EXPECT_EQ(window.x_max, 639);
  EXPECT_EQ(window.y_max, 479);
  EXPECT_EQ(machine.bda().Get(firmware::bda::kCursorShape), kHiddenCursor);
  EXPECT_EQ(BiosCursor(machine), std::make_pair(1, 1));
  EXPECT_EQ(vga.graphics().bit_mask(), 0xFF);
  EXPECT_EQ(vga.sequencer().map_mask(), 0x0F);
}

TEST(SetScreenMode, SetsTheEquipmentBitsToColour80) {
  Machine machine;
  machine.bda().Set(firmware::bda::kEquipment, 0x0031);  // monochrome, and a bit that must stay
  Console console(machine);
  console.screen().SetScreenMode(kPlanarMode);
  EXPECT_EQ(machine.bda().Get(firmware::bda::kEquipment), 0x0021);
}

TEST(SetScreenMode, BackToTextModeClearsAndLoadsTheTextPalette) {
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kPlanarMode);
  console.screen().SetScreenMode(kTextMode);
  EXPECT_EQ(BiosMode(machine), firmware::kBiosModeText);
  EXPECT_EQ(machine.vga().attribute().palette, firmware::kEgaPalette);
  EXPECT_EQ(machine.vga().attribute().overscan, kTextModeBorder);
  EXPECT_FALSE(console.screen().graphics_window().graphics_mode);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(console_test::Row(machine, row), console_test::kBlankRow);
    EXPECT_EQ(console_test::AttributeAt(machine, row, 80), 0x07);
  }
}

TEST(SetScreenMode, RefusedPlanarModeChangesNothing) {
  Machine machine(MachineConfig{.has_planar_mode = false});
  Console console(machine);
  console.screen().SetScreenMode(kTextMode);
  console.screen().LocateCursor(5, 7);
  console_test::ScribbleText(machine);
  auto palette = machine.vga().attribute().palette;
  uint64_t service_calls_before = machine.Activity();
  EXPECT_EQ(RaisedBy([&] { console.screen().SetScreenMode(kPlanarMode); }),
            errors::kIllegalFunctionCall);
  EXPECT_EQ(machine.Activity(), service_calls_before);
  EXPECT_EQ(BiosMode(machine), firmware::kBiosModeText);
  EXPECT_EQ(console.screen().screen_mode(), kTextMode);
  EXPECT_EQ(machine.vga().attribute().palette, palette);
  EXPECT_EQ(console_test::Row(machine, 25), std::string(80, '#'));
  EXPECT_EQ(BiosCursor(machine), std::make_pair(5, 7));
  EXPECT_FALSE(console.screen().graphics_window().graphics_mode);
}

TEST(SetScreenMode, OnlyModesZeroAndTwelve) {
  Machine machine;
  Console console(machine);
  const int16_t kModes[] = {1, 2, 7, 9, 13, -1};
  for (int16_t mode : kModes) {
    EXPECT_EQ(RaisedBy([&] { console.screen().SetScreenMode(mode); }), errors::kIllegalFunctionCall)
        << mode;
  }
}

TEST(ClearScreen, TextModeLeavesSpacesWithAttribute07AndTheCursorHome) {
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kTextMode);
  console.screen().LocateCursor(12, 40);
  console_test::ScribbleText(machine);
  console.screen().ClearScreen(kWholeScreen);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(console_test::Row(machine, row), console_test::kBlankRow) << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(console_test::AttributeAt(machine, row, column), 0x07) << row << "," << column;
    }
  }
  EXPECT_EQ(BiosCursor(machine), std::make_pair(1, 1));
  EXPECT_EQ(console.screen().cursor_row(), 1);
  EXPECT_EQ(console.screen().cursor_column(), 1);
  EXPECT_EQ(machine.bda().Get(firmware::bda::kCursorShape), kHiddenCursor);
}

TEST(ClearScreen, PlanarModeMakesEveryPixelColourZero) {
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kPlanarMode);
  for (int offset = 0; offset < 38400; ++offset) {
    for (int plane = 0; plane < 4; ++plane) {
      machine.vga().PokePlane(plane, static_cast<uint16_t>(offset), 0xA5);
    }
  }
  console.screen().LocateCursor(30, 80);
  console.screen().ClearScreen(kWholeScreen);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(machine.vga().PixelColour(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(BiosCursor(machine), std::make_pair(1, 1));
}

TEST(ClearScreen, OnlyTheWholeScreen) {
  Machine machine;
  Console console(machine);
  const int16_t kKinds[] = {0, 1, 2};
  for (int16_t kind : kKinds) {
    EXPECT_EQ(RaisedBy([&] { console.screen().ClearScreen(kind); }), errors::kIllegalFunctionCall)
        << kind;
  }
}

TEST(LocateCursor, BoundsOfTheTextScreen) {
  struct Case {
    int16_t row, column;
    bool accepted;
  };
  constexpr std::array<Case, 10> kCases = {{
      {1, 1, true},
      {25, 1, true},
      {1, 80, true},
      {25, 80, true},
      {26, 1, false},
      {0, 1, false},
      {1, 0, false},
      {1, 81, false},
      {-1, 5, false},
      {5, -1, false},
  }};
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kTextMode);
  for (const Case& c : kCases) {
    console.screen().LocateCursor(3, 3);
    uint16_t raised = RaisedBy([&] { console.screen().LocateCursor(c.row, c.column); });
    if (c.accepted) {
      EXPECT_EQ(raised, 0) << c.row << "," << c.column;
      EXPECT_EQ(BiosCursor(machine), std::make_pair(int{c.row}, int{c.column}));
      EXPECT_EQ(machine.bda().Get(firmware::bda::kCursorShape), kHiddenCursor);
    } else {
      EXPECT_EQ(raised, errors::kIllegalFunctionCall) << c.row << "," << c.column;
      EXPECT_EQ(BiosCursor(machine), std::make_pair(3, 3)) << "unmoved";
    }
  }
}

TEST(LocateCursor, PlanarModeHasThirtyRows) {
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kPlanarMode);
  EXPECT_EQ(RaisedBy([&] { console.screen().LocateCursor(30, 80); }), 0);
  EXPECT_EQ(RaisedBy([&] { console.screen().LocateCursor(31, 1); }), errors::kIllegalFunctionCall);
}

}  // namespace
}  // namespace kn::console
