// The end of the run. Every end, orderly or after a run-time error, goes
// through the one exit procedure: tone off, the closing prompt after an
// error, the starting screen back, hooks and DOS settings back, then DOS's
// terminate with the exit code.
#include "console/run_end.h"

#include "console/messages.h"
#include "console/runtime_timing.h"
#include "firmware/bios_data_area.h"
#include "pc/host.h"

namespace kn::console {
namespace {

using hardware::Linear;

// Long enough to see the prompt before the keys typed so far are thrown away.
inline constexpr uint32_t kPromptDelayTicks = 3;
inline constexpr uint8_t kInputWithoutEcho = 0x07;
inline constexpr uint8_t kNoInput = 0x00;

}  // namespace

void RunEnd::Start() {
  firmware::Dos& dos = machine_.dos();
  dos_major_ = dos.GetVersion().major;

  // Ctrl-C returns at once, and DOS stops looking for Ctrl-Break, so that
  // Ctrl-Break reaches ReadKey as a key.
  old_ctrl_c_ = machine_.GetVector(firmware::kCtrlCVector);
  machine_.SetVector(firmware::kCtrlCVector, machine_.InstallHandler([] {}));
  saved_ctrl_break_ = dos.GetCtrlBreak();
  dos.SetCtrlBreak(false);

  old_critical_error_ = machine_.GetVector(firmware::kCriticalErrorVector);
  machine_.SetVector(firmware::kCriticalErrorVector,
                     machine_.InstallHandler([this] { OnCriticalError(); }));
}

void RunEnd::EndProgram() {
  machine_.Spend(ServiceCost(0));
  exit_code_ = 0;
  CloseOpenFiles();
  RunExitProcedure(false);
}

void RunEnd::RunExitProcedure(bool closing_prompt) {
  tone_.Stop();
  if (closing_prompt) ClosingPrompt();
  screen_.RestoreStartingScreen();
  keys_.RemoveHooks();
  RestoreDosSettings();
  ended_ = true;
  machine_.dos().Terminate(exit_code_);
}

// A host that ends the run while the prompt waits (its window closed) ends
// it as it does anywhere else: the orderly end of EndProgram, exit code 0.
void RunEnd::ClosingPrompt() {
  try {
    PrintThroughDos(messages::kNewLine);
    PrintThroughDos(messages::kHitAnyKey);
    firmware::BiosDataArea& area = machine_.bda();
    uint32_t start = area.Get(firmware::bda::kTickCount);
    auto elapsed = [&] {
      return (area.Get(firmware::bda::kTickCount) + firmware::kTicksPerDay - start) %
             firmware::kTicksPerDay;
    };
    while (elapsed() < kPromptDelayTicks) machine_.Wait(hardware::WaitKind::kTime);
    firmware::Dos& dos = machine_.dos();
    dos.FlushAndInput(kInputWithoutEcho);
    dos.FlushAndInput(kNoInput);
    PrintThroughDos(messages::kNewLine);
  } catch (const pc::EndRequest&) {
    exit_code_ = 0;
  }
}

void RunEnd::RestoreDosSettings() {
  machine_.dos().SetCtrlBreak(saved_ctrl_break_);
  machine_.SetVector(firmware::kCriticalErrorVector, old_critical_error_);
  machine_.SetVector(firmware::kCtrlCVector, old_ctrl_c_);
}

}  // namespace kn::console
