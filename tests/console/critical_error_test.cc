// The critical-error handler: the run-time error for each DOS critical
// error code, raised for the file service's call with its file closed.
#include <gtest/gtest.h>

#include <array>

#include "console/console.h"
#include "console/console_test_support.h"
#include "errors/runtime_error.h"
#include "firmware/dos.h"
#include "support/scratch_dir.h"

namespace kn::console {
namespace {

using pc::Machine;

struct Case {
  uint8_t code;
  bool character_device;
  uint16_t number;
};

inline constexpr std::array<Case, 11> kCases = {{
    {firmware::critical::kWriteProtected, false, 70},
    {firmware::critical::kUnknownUnit, false, 68},
    {firmware::critical::kOutOfPaper, true, 27},
    {firmware::critical::kWriteFault, false, 25},
    {firmware::critical::kWriteFault, true, 25},
    {firmware::critical::kNotReady, false, 71},
    {firmware::critical::kNotReady, true, 24},
    {firmware::critical::kUnknownMedia, false, 72},
    {firmware::critical::kUnknownMedia, true, 57},
    {firmware::critical::kReadFault, false, 57},
    {firmware::critical::kGeneralFailure, false, 57},
}};

TEST(CriticalError, RaisesByCodeForTheCallAndClosesTheFile) {
  test::ScratchDir folder;
  folder.Write("A.BIN", console_test::Pattern(16));
  for (const Case& c : kCases) {
    Machine machine(pc::MachineConfig{.directory = folder.path()});
    Console console(machine);
    firmware::Dos& dos = machine.dos();
    const errors::CallSite where{0x1000, 0x002B};
    try {
      RunEnd::FileCall call(console.end(), where, "A.BIN");
      firmware::DosResult<uint16_t> opened = dos.Open("A.BIN", firmware::kOpenDenyWrite);
      ASSERT_TRUE(opened.ok());
      call.Opened(opened.value);
      dos.InjectCriticalError(c.code, c.character_device);
      dos.Read(opened.value, {0x3000, 0}, 4);
      ADD_FAILURE() << "no error for code " << int{c.code};
    } catch (const errors::RuntimeError& error) {
      EXPECT_EQ(error.number(), c.number)
          << "code " << int{c.code} << " device " << c.character_device;
      EXPECT_EQ(error.site(), where);
      EXPECT_EQ(error.file(), "A.BIN");
    }
    EXPECT_EQ(dos.open_files(), 0) << "code " << int{c.code};
  }
}

TEST(CriticalError, DuringAnOpenThereIsNothingToClose) {
  test::ScratchDir folder;
  folder.Write("A.BIN", console_test::Pattern(16));
  Machine machine(pc::MachineConfig{.directory = folder.path()});
  Console console(machine);
  try {
    RunEnd::FileCall call(console.end(), errors::CallSite::Here(), "A.BIN");
    machine.dos().InjectCriticalError(firmware::critical::kNotReady);
    machine.dos().Open("A.BIN", firmware::kOpenDenyWrite);
    ADD_FAILURE() << "no error";
  } catch (const errors::RuntimeError& error) {
    EXPECT_EQ(error.number(), 71);
  }
  EXPECT_EQ(machine.dos().open_files(), 0);
}

}  // namespace
}  // namespace kn::console
