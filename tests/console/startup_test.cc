// Start-up and the exit procedure: what the console changes on the machine
// and that every end of the run puts it back.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "console/console.h"
#include "console/console_test_support.h"
#include "firmware/bios_data_area.h"
#include "firmware/bios_keyboard.h"
#include "firmware/bios_timer.h"
#include "firmware/dos.h"
#include "firmware/keyboard_layout.h"

namespace kn::console {
namespace {

using console_test::ExitCodeOf;
using console_test::ScriptedHost;
using hardware::FarPtr;
using pc::Machine;

// The order is part of the contract: the tests index Vectors::at by position, so 0 is the
// keyboard, 1 the user tick, 2 Ctrl-C and 3 the critical error handler. A reordered or longer list
// needs those indexes and the array size in Vectors changed with it.
inline constexpr std::array<uint8_t, 4> kHookedVectors = {
    firmware::kKeyboardVector, firmware::kUserTickVector, firmware::kCtrlCVector,
    firmware::kCriticalErrorVector};

// A snapshot of the hooked vectors. The defaulted comparison is memberwise, so one EXPECT_EQ fails
// if even a single vector differs.
struct Vectors {
  std::array<FarPtr, 4> at;
  static Vectors Of(Machine& machine) {
    Vectors v;
    for (size_t i = 0; i < kHookedVectors.size(); ++i)
      v.at[i] = machine.GetVector(kHookedVectors[i]);
    return v;
  }
  friend bool operator==(const Vectors&, const Vectors&) = default;
};

TEST(ConsoleStartup, HooksKeyboardCtrlCAndCriticalErrorAndSwitchesCtrlBreakOff) {
  Machine machine;
  // Switched on before the Console exists, so that the check for false below shows a change made
  // by its constructor.
  machine.dos().SetCtrlBreak(true);
  Vectors before = Vectors::Of(machine);
  Console console(machine);
  Vectors after = Vectors::Of(machine);
  EXPECT_NE(after.at[0], before.at[0]) << "keyboard";
  EXPECT_EQ(after.at[1], before.at[1]) << "the tick hook waits for the first pause";
  EXPECT_NE(after.at[2], before.at[2]) << "Ctrl-C";
  EXPECT_NE(after.at[3], before.at[3]) << "critical error";
  EXPECT_FALSE(machine.dos().GetCtrlBreak());
  EXPECT_EQ(console.end().dos_major(), 5);
}

TEST(ConsoleStartup, TextModeFoundAtStartIsScreenModeZero) {
  Machine machine;
  Console console(machine);
  EXPECT_EQ(console.screen().screen_mode(), kTextMode);
  EXPECT_FALSE(console.screen().graphics_window().graphics_mode);
}

TEST(ConsoleStartup, AdapterTestFollowsTheBiosModeTable) {
  for (bool has_planar : {true, false}) {
    // The table is fixed when the machine is built, so each pass needs a fresh machine as well as
    // a fresh Console.
    Machine machine(pc::MachineConfig{.has_planar_mode = has_planar});
    Console console(machine);
    EXPECT_EQ(console.screen().planar_mode_allowed(), has_planar);
  }
}

// The enhanced keyboard counts only where the model byte says the BIOS
// reports it truly.
TEST(ConsoleStartup, EnhancedKeyboardFlagFromStatusBitAndModelByte) {
  struct Case {
    uint8_t status;
    uint8_t model;
    bool enhanced;
  };
  // Neither half is enough alone: the status bit with model 0xFD gives false, and so does model
  // 0xFC with the bit clear.
  constexpr std::array<Case, 6> kCases = {{
      {firmware::kbstatus::kEnhanced, 0xFC, true},
      {firmware::kbstatus::kEnhanced, 0xF8, true},
      {firmware::kbstatus::kEnhanced, 0xFE, true},
      {firmware::kbstatus::kEnhanced, 0xFD, false},
      {firmware::kbstatus::kEnhanced, 0xFF, false},
      {0x00, 0xFC, false},
  }};
  for (const Case& c : kCases) {
    Machine machine;
    // Both bytes must be in memory before the Console is constructed, since the test asks for the
    // flag straight afterwards.
    machine.bda().Set(firmware::bda::kKeyboardStatus, c.status);
    machine.memory().Write8(firmware::kModelByte, c.model);
    Console console(machine);
    EXPECT_EQ(console.keys().enhanced_keyboard(), c.enhanced)
        << "status " << int{c.status} << " model " << int{c.model};
  }
}

TEST(ConsoleExit, EndProgramRestoresVectorsAndCtrlBreakAndExitsWithZero) {
  Machine machine;
  machine.dos().SetCtrlBreak(true);
  Vectors before = Vectors::Of(machine);
  ScriptedHost host = ScriptedHost::Typing({test::kSpace});
  machine.SetHost(&host);
  Console console(machine);
  console.keys().Pause(0);  // the tick hook too
  // Without this check the comparison after the exit would prove nothing for the tick vector,
  // which the constructor leaves alone until a pause.
  EXPECT_NE(machine.GetVector(firmware::kUserTickVector), before.at[1]);
  // The Console is still alive during the checks that follow, so they show what EndProgram itself
  // put back, not what the destructor did.
  EXPECT_EQ(ExitCodeOf([&] { console.end().EndProgram(); }), 0);
  EXPECT_EQ(Vectors::Of(machine), before);
  EXPECT_TRUE(machine.dos().GetCtrlBreak());
  // 0xFC has bits 0 and 1 clear: the timer and keyboard interrupts are enabled and the other six
  // lines masked.
  EXPECT_EQ(machine.pic().mask(), 0xFC) << "IRQ0 unmasked again";
}

TEST(ConsoleExit, RunTimeErrorRestoresVectorsAndExitsWith255) {
  Machine machine;
  Vectors before = Vectors::Of(machine);
  // One key more than the EndProgram test scripts for the same single Pause, so a key is still
  // available when the error is reported.
  ScriptedHost host = ScriptedHost::Typing({test::kSpace, test::kSpace});
  machine.SetHost(&host);
  Console console(machine);
  console.keys().Pause(0);
  int code = ExitCodeOf([&] {
    // The error is caught inside the lambda, so ExitCodeOf sees the exit made by
    // ReportRuntimeError and not the exception from LocateCursor.
    try {
      console.screen().LocateCursor(0, 1);
    } catch (const errors::RuntimeError& error) {
      console.end().ReportRuntimeError(error);
    }
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(Vectors::Of(machine), before);
  // Ctrl-Break was not switched on beforehand here, so it must end up off. With the EndProgram
  // test this shows that the starting value returns, not a fixed one.
  EXPECT_FALSE(machine.dos().GetCtrlBreak());
}

TEST(ConsoleExit, ConsoleLeftWithoutExitStillRemovesItsHooks) {
  Machine machine;
  machine.dos().SetCtrlBreak(true);
  Vectors before = Vectors::Of(machine);
  {
    ScriptedHost host = ScriptedHost::Typing({test::kSpace});
    machine.SetHost(&host);
    // The closing brace destroys this Console with no exit call made, so its destructor alone has
    // to undo the hooks.
    Console console(machine);
    console.keys().Pause(0);
    // The machine outlives this block but the host does not, so the pointer is cleared before it
    // would dangle.
    machine.SetHost(nullptr);
  }
  EXPECT_EQ(Vectors::Of(machine), before);
  EXPECT_TRUE(machine.dos().GetCtrlBreak());
}

// Mode 0 unchanged since start: no mode is set, the screen keeps what the
// last ClearScreen left, and the cursor shows again at the top left.
TEST(ConsoleExit, EndInTextModeKeepsTheScreenAndShowsTheCursor) {
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kTextMode);
  console.screen().ClearScreen(kWholeScreen);
  machine.vga().ResetCounters();
  EXPECT_EQ(ExitCodeOf([&] { console.end().EndProgram(); }), 0);
  EXPECT_EQ(machine.vga().display_mode(), hardware::DisplayMode::kText80x25);
  EXPECT_EQ(machine.bda().Get(firmware::bda::kCursorShape), 0x0607);
  EXPECT_EQ(console_test::BiosCursor(machine), std::make_pair(1, 1));
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(console_test::Row(machine, row), console_test::kBlankRow);
}

TEST(ConsoleExit, EndInPlanarModeSetsTheStartingTextModeAgain) {
  Machine machine;
  Console console(machine);
  console.screen().SetScreenMode(kPlanarMode);
  EXPECT_EQ(ExitCodeOf([&] { console.end().EndProgram(); }), 0);
  EXPECT_EQ(machine.vga().display_mode(), hardware::DisplayMode::kText80x25);
  // The BIOS's record of the mode is checked as well as the adapter's, because the two are
  // separate state and must agree after the exit.
  EXPECT_EQ(machine.bda().Get(firmware::bda::kVideoMode), firmware::kBiosModeText);
  EXPECT_EQ(machine.bda().Get(firmware::bda::kCursorShape), 0x0607);
  EXPECT_EQ(console_test::BiosCursor(machine), std::make_pair(1, 1));
  EXPECT_EQ(machine.vga().attribute().palette[6], 0x14) << "the text palette";
}

// A cursor shape that DOS could not see comes back as 0707h.
TEST(ConsoleExit, HiddenStartingCursorComesBackVisible) {
  struct Case {
    uint16_t start_shape;
    uint16_t restored;
  };
  // The high byte is the first scan line and the low byte the last. 0x0D0E runs from 13 to 14 and
  // is kept. 0x2607 has bit 5 of the start byte set, which hides the cursor, and 0x0806 starts at
  // 8, below its end at 6, so both become 0x0707.
  for (Case c :
       {Case{0x0607, 0x0607}, Case{0x0D0E, 0x0D0E}, Case{0x2607, 0x0707}, Case{0x0806, 0x0707}}) {
    Machine machine;
    // Set before the Console is built, so that it is the shape found at start.
    machine.video().SetCursorShape(c.start_shape);
    Console console(machine);
    console.screen().ClearScreen(kWholeScreen);
    ExitCodeOf([&] { console.end().EndProgram(); });
    EXPECT_EQ(machine.bda().Get(firmware::bda::kCursorShape), c.restored)
        << std::hex << c.start_shape;
  }
}

}  // namespace
}  // namespace kn::console
