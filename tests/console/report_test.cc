// The run-time error report and its closing prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_test_support.h"
#include "console/run_observer.h"
#include "errors/runtime_error.h"

namespace kn::console {
namespace {

using console_test::ExitCodeOf;
using console_test::kBlankRow;
using console_test::Row;
using console_test::RowWith;
using console_test::ScriptedHost;
using pc::Machine;

struct Reported {
  uint16_t number;
  std::string address;
};

class RecordingObserver : public RunObserver {
 public:
  void OnRuntimeError(uint16_t number, const std::string& address,
                      std::string_view /*file*/) override {
    reported.push_back({number, address});
  }
  std::vector<Reported> reported;
};

std::string AddressOf(errors::CallSite site) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", unsigned{site.segment}, unsigned{site.offset});
  return text;
}

// A text screen whose cursor stands on row 21, as after the title's loads.
class ReportTest : public ::testing::Test {
 protected:
  ReportTest() : host_(ScriptedHost::Typing({test::kSpace})), console_(machine_, &observer_) {
    machine_.SetHost(&host_);
    console_.screen().SetScreenMode(kTextMode);
    console_.screen().ClearScreen(kWholeScreen);
    console_.screen().LocateCursor(20, 55);
    console_.screen().PrintLine("Loading ....");
  }

  // Raises `number` at `where` and reports it; the exit code.
  int Report(uint16_t number, errors::CallSite where = errors::CallSite::Here()) {
    return ExitCodeOf([&] {
      try {
        errors::RaiseRuntimeError(number, where);
      } catch (const errors::RuntimeError& error) {
        console_.end().ReportRuntimeError(error);
      }
    });
  }

  Machine machine_;
  ScriptedHost host_;
  RecordingObserver observer_;
  Console console_;
};

TEST_F(ReportTest, PrintableNumberWithTwoDigitsBelowTheCursorAndThePrompt) {
  const errors::CallSite where = errors::CallSite::Here();
  EXPECT_EQ(Report(5, where), 255);
  std::string line = "Error 05 occurred in module MIRABOLE at address " + AddressOf(where);
  EXPECT_EQ(Row(machine_, 20), RowWith(55, "Loading ...."));
  EXPECT_EQ(Row(machine_, 21), kBlankRow);
  EXPECT_EQ(Row(machine_, 22), RowWith(1, line));
  EXPECT_EQ(Row(machine_, 23), kBlankRow);
  EXPECT_EQ(Row(machine_, 24), RowWith(1, "Hit any key to return to system"));
  EXPECT_EQ(Row(machine_, 25), kBlankRow);
  ASSERT_EQ(observer_.reported.size(), 1u);
  EXPECT_EQ(observer_.reported[0].number, 5);
  EXPECT_EQ(observer_.reported[0].address, AddressOf(where));
}

TEST_F(ReportTest, UnprintableNumber) {
  const errors::CallSite where = errors::CallSite::Here();
  EXPECT_EQ(Report(1, where), 255);
  EXPECT_EQ(Row(machine_, 22),
            RowWith(1, "Unprintable error in module MIRABOLE at address " + AddressOf(where)));
}

TEST_F(ReportTest, ClosingPromptThrowsAwayKeysTypedBeforeIt) {
  machine_.keyboard_controller().Send(test::kEsc, machine_.now());
  EXPECT_EQ(Report(53), 255);
  EXPECT_EQ(host_.typed(), 1) << "the prompt waited for a key of its own";
  EXPECT_EQ(host_.key_waits().size(), 1u);
}

// Each number alone in a fresh run: which numbers the report names.
TEST(ReportNumbers, FortyThreePrintableNumbersAndNoOthers) {
  const std::vector<uint16_t> printable = {
      2,  3,  4,  5,  6,  7,  9,  10, 11, 13, 14, 16, 19, 20, 24, 25, 27, 40, 50, 51, 52, 53,
      54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 80};
  for (uint16_t number = 0; number <= 100; ++number) {
    Machine machine;
    ScriptedHost host = ScriptedHost::Typing({test::kSpace});
    machine.SetHost(&host);
    Console console(machine);
    console.screen().ClearScreen(kWholeScreen);
    ExitCodeOf([&] {
      console.end().ReportRuntimeError(
          errors::RuntimeError(number, errors::CallSite{0x1234, 0xABCD}));
    });
    bool named = std::find(printable.begin(), printable.end(), number) != printable.end();
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02u", unsigned{number});
    std::string message =
        named ? std::string("Error ") + digits + " occurred" : "Unprintable error";
    EXPECT_EQ(Row(machine, 2), RowWith(1, message + " in module MIRABOLE at address 1234:ABCD"))
        << number;
  }
}

TEST(ReportNumbers, SixteenBitNumbersAboveTheListAreUnprintable) {
  for (uint16_t number : std::initializer_list<uint16_t>{105, 255, 1000, 65535}) {
    Machine machine;
    ScriptedHost host = ScriptedHost::Typing({test::kSpace});
    machine.SetHost(&host);
    Console console(machine);
    console.screen().ClearScreen(kWholeScreen);
    ExitCodeOf([&] {
      console.end().ReportRuntimeError(errors::RuntimeError(number, errors::CallSite{0, 0x0F}));
    });
    EXPECT_EQ(Row(machine, 2),
              RowWith(1, "Unprintable error in module MIRABOLE at address 0000:000F"));
  }
}

TEST(ReportScreen, ErrorInPlanarModeEndsInTheStartingTextMode) {
  Machine machine;
  ScriptedHost host = ScriptedHost::Typing({test::kSpace});
  machine.SetHost(&host);
  Console console(machine);
  console.screen().SetScreenMode(kPlanarMode);
  EXPECT_EQ(ExitCodeOf([&] {
              console.end().ReportRuntimeError(errors::RuntimeError(53, errors::CallSite{}));
            }),
            255);
  EXPECT_EQ(machine.vga().display_mode(), hardware::DisplayMode::kText80x25);
  EXPECT_EQ(host.typed(), 1);
}

}  // namespace
}  // namespace kn::console
