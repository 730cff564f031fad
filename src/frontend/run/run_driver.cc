#include "frontend/run/run_driver.h"

#include <new>
#include <string>

#include "files/file_error.h"
#include "frontend/run/exit_codes.h"
#include "frontend/run/host_stop.h"
#include "frontend/run/messages.h"
#include "frontend/run/output_error.h"

namespace kn::frontend {
namespace {

// A file that cannot be written, met at a poll point, ends the run as a
// HostStop, which the program's own error handlers do not take for theirs.
template <typename Step>
auto StopIfUnwritable(Step step) {
  try {
    return step();
  } catch (const OutputError& e) {
    throw HostStop(kExitFailure, e.what());
  } catch (const files::FileError& e) {
    throw HostStop(kExitFailure, e.what());
  }
}

}  // namespace

RunDriver::RunDriver(const RunSettings& settings, std::unique_ptr<RunListeners> recorders)
    : machine_(settings.machine),
      recorders_(std::move(recorders)),
      observer_(machine_, *recorders_),
      signals_(settings.stop_signals) {
  machine_.dos().SetNotices([](const std::string& notice) { PrintMessage(notice); });
}

int RunDriver::Run(RunHost& host, const Program& program) {
  host_ = &host;
  machine_.SetHost(this);
  int code = 0;
  try {
    code = program(machine_, &observer_);
    // Ended by the person: the exit procedure has run, and the code is theirs.
    if (end_code_) code = *end_code_;
  } catch (const pc::EndRequest&) {
    // The program did not end the run itself.
    code = end_code_.value_or(0);
  } catch (const HostStop& stop) {
    PrintMessage(stop.message());
    code = stop.exit_code();
  } catch (const std::bad_alloc&) {
    // Most likely in a recorder, which may have been left halfway: none
    // finishes, and each file keeps what it had (the outputs' destructors).
    machine_.SetHost(nullptr);
    host_ = nullptr;
    PrintMessage("out of memory during the run; the files not yet complete keep what they had");
    return kExitOutOfMemory;
  }
  if (!end_message_.empty()) PrintMessage(end_message_);
  machine_.SetHost(nullptr);
  host_ = nullptr;
  try {
    recorders_->OnExit(machine_, code);
  } catch (const OutputErrors& e) {
    for (const std::string& message : e.messages()) PrintMessage(message);
    if (!e.out_of_memory()) return kExitFailure;
    PrintMessage("out of memory while finishing the files; those not finished keep what they had");
    return kExitOutOfMemory;
  }
  // A stop signal that came while the files were written: they are
  // complete, and the process ends as the signal asked.
  if (signals_ && signals_->received() != 0) {
    return files::StopSignals::ExitCodeOf(signals_->received());
  }
  return code;
}

hardware::MachineTime RunDriver::Idle(pc::Machine& machine, const pc::WaitInfo& wait) {
  ThrowIfEndRequested();
  hardware::MachineTime until = StopIfUnwritable([&] {
    recorders_->OnIdle(machine);
    bool key_wait_starts = key_wait_.Idle(wait, machine.keyboard_controller().idle());
    if (key_wait_starts) recorders_->OnKeyWait(machine);
    return host_->Idle(machine, wait, key_wait_starts);
  });
  ThrowIfEndRequested();
  return until;
}

void RunDriver::Work(pc::Machine& machine) {
  StopIfUnwritable([&] {
    recorders_->OnWork(machine);
    host_->Work(machine);
  });
}

void RunDriver::SendKey(std::string_view name, KeyMotion motion, const std::vector<uint8_t>& bytes,
                        hardware::MachineTime at) {
  if (bytes.empty()) return;
  machine_.keyboard_controller().Send(bytes, at);
  if (GoesDown(motion)) {
    key_wait_.KeyPressed();
    recorders_->OnKey(machine_, name, at);
  }
  recorders_->OnKeySent(machine_, name, motion, at);
}

void RunDriver::PressKey(std::string_view name, const std::vector<uint8_t>& bytes,
                         hardware::MachineTime at) {
  SendKey(name, KeyMotion::kTap, bytes, at);
}

void RunDriver::SendBytes(const std::vector<uint8_t>& bytes, hardware::MachineTime at) {
  machine_.keyboard_controller().Send(bytes, at);
}

void RunDriver::RequestEnd(int exit_code) {
  if (!end_code_) end_code_ = exit_code;
}

void RunDriver::RequestEnd(int exit_code, std::string why) {
  if (end_code_) return;
  end_code_ = exit_code;
  end_message_ = std::move(why);
}

void RunDriver::ThrowIfEndRequested() {
  if (EndRequested()) throw pc::EndRequest{};
}

bool RunDriver::EndRequested() {
  if (signals_) {
    if (int signal = signals_->received(); signal != 0)
      RequestEnd(files::StopSignals::ExitCodeOf(signal));
  }
  return end_code_.has_value();
}

}  // namespace kn::frontend
