// Error report and exit: the one way a run ends. EndProgram ends it in
// order; a run-time error ends it with the report and the closing prompt;
// both go through the exit procedure, which stops the tone, gives back the
// starting screen, removes the hooks and DOS settings the run took over,
// and hands the exit code to DOS. Here too: the critical-error handler, and
// the file the file services hold open, which every end closes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/keys.h"
#include "console/run_observer.h"
#include "console/screen.h"
#include "console/sound_driver.h"
#include "errors/runtime_error.h"
#include "hardware/address.h"
#include "pc/machine.h"

namespace kn::console {

class RunEnd {
 public:
  // The exit procedure puts back what the screen, the keys and the tone
  // took over.
  RunEnd(pc::Machine& machine, RunObserver* observer, Screen& screen, Keys& keys, SoundDriver& tone)
      : machine_(machine), observer_(observer), screen_(screen), keys_(keys), tone_(tone) {}
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;

  // Start-up: the DOS version noted; Ctrl-C and Ctrl-Break made harmless;
  // the critical-error handler installed.
  void Start();
  // Ctrl-Break checking and the Ctrl-C and critical-error vectors back as
  // the start-up found them: the exit procedure's step, and all that a run
  // abandoned by the host (no exit procedure) still needs.
  void RestoreDosSettings();
  // The exit procedure has run.
  bool ended() const { return ended_; }

  // Neither returns: DOS's terminate throws firmware::ProgramExit.
  [[noreturn]] void EndProgram();
  [[noreturn]] void ReportRuntimeError(const errors::RuntimeError& error);

  // File services (the picture loader) say which call of the script they
  // serve, for which file, and which handle they hold open, so that a
  // critical error can close it and name the call and the file.
  class FileCall {
   public:
    // `file` must outlive the call.
    FileCall(RunEnd& end, errors::CallSite where, std::string_view file);
    ~FileCall();
    FileCall(const FileCall&) = delete;
    FileCall& operator=(const FileCall&) = delete;
    void Opened(uint16_t handle);
    void Closed();

   private:
    RunEnd& end_;
  };

  uint8_t dos_major() const { return dos_major_; }
  // DOS 3.0 and later share files: opens can deny others writing.
  bool DosSharesFiles() const;
  // The extended error code is a sharing or lock violation, and this DOS
  // tells those apart.
  bool IsSharingViolation(uint16_t extended_error) const;

 private:
  // The critical-error handler and the open file (critical_error.cc).
  void OnCriticalError();
  void CloseOpenFiles();
  // The report (error_report.cc).
  void PrintThroughDos(std::string_view text);
  // The exit procedure (run_end.cc).
  [[noreturn]] void RunExitProcedure(bool closing_prompt);
  void ClosingPrompt();

  pc::Machine& machine_;
  RunObserver* observer_;
  Screen& screen_;
  Keys& keys_;
  SoundDriver& tone_;

  // What the run took over from DOS.
  uint8_t dos_major_ = 0;
  bool saved_ctrl_break_ = false;
  hardware::FarPtr old_ctrl_c_;
  hardware::FarPtr old_critical_error_;

  std::optional<errors::CallSite> file_call_;
  std::string_view file_call_name_;
  std::optional<uint16_t> open_file_;
  uint8_t exit_code_ = 0;
  bool ended_ = false;
};

}  // namespace kn::console
