// One run, whatever the host: the machine, the program on it, the recorders
// that hear of it, the end the person may ask for, and the exit code. A host
// only says how machine time passes, how keys come in and where frames and
// sound go (RunHost); the rest of a run is here, the same for the headless
// run, the window and the web page.
//
// At every poll point of a wait the driver, in this order: ends the run if
// an end was asked for; lets the recorders look at the machine; applies the
// key-wait rule (KeyWaitTracker), telling the recorders when a wait for a
// key starts; lets the host idle; and ends the run if an end was asked for
// meanwhile. At the poll points of the program's work it lets the
// recorders and then the host look; an end asked for there waits for the
// next wait. A recorder that cannot write its file stops the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/stop_signals.h"
#include "frontend/run/key_wait.h"
#include "frontend/run/program.h"
#include "frontend/run/run_listener.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace kn::frontend {

class RunHost {
 public:
  virtual ~RunHost() = default;
  // At every poll point, after the recorders have seen the machine:
  // `key_wait_starts` says a wait for a key starts here. The host sends the
  // keys that come in through the driver, shows the screen, and returns the
  // machine time to run to, as pc::Host::Idle does. It may throw
  // HostStop to end the run, or pc::EndRequest after RequestEnd.
  virtual hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait,
                                     bool key_wait_starts) = 0;
  // At the poll points of the program's work, after the recorders have seen
  // the machine, as pc::Host::Work: the host sends the keys that came in by
  // the machine's time, shows the screen, and a host on a real clock waits
  // until that time has come. It may throw HostStop.
  virtual void Work(pc::Machine& /*machine*/) {}
};

struct RunSettings {
  pc::MachineConfig machine;
  // When given, the stop signals it handles (installed by the program
  // before it opened anything) end the run through the program's exit
  // procedure, with exit code 128 + the signal, instead of killing the
  // process; a signal that came before the run ends it at its first wait.
  const files::StopSignals* stop_signals = nullptr;
};

class RunDriver : private pc::Host {
 public:
  // `recorders` are open already; they hear of the run in the order added.
  RunDriver(const RunSettings& settings, std::unique_ptr<RunListeners> recorders);
  RunDriver(const RunDriver&) = delete;
  RunDriver& operator=(const RunDriver&) = delete;

  pc::Machine& machine() { return machine_; }
  RunListeners& recorders() { return *recorders_; }
  const KeyWaitTracker& key_wait() const { return key_wait_; }

  // Runs the program with `host` at its waits, then lets the recorders
  // finish their files. Returns the process exit code: kExitFailure when a
  // recorder's file could not be written; else 128 + a stop signal that came
  // while the files were written; else the one asked for by ending the run,
  // a HostStop's, or the program's. Messages go to standard error, and so
  // do DOS's notices (Dos::SetNotices).
  int Run(RunHost& host, const Program& program);

  // For the host. Key `name` moves at machine time `at`: its bytes go to
  // the keyboard controller, and the recorders hear of it; a key going down
  // (kTap, kDown) is a key press to the key-wait rule and the log.
  void SendKey(std::string_view name, KeyMotion motion, const std::vector<uint8_t>& bytes,
               hardware::MachineTime at);
  // A key goes down (SendKey's kTap).
  void PressKey(std::string_view name, const std::vector<uint8_t>& bytes, hardware::MachineTime at);
  // Bytes that are no key going down (a release, a typematic repeat), of
  // no key the recorders hear of.
  void SendBytes(const std::vector<uint8_t>& bytes, hardware::MachineTime at);
  // The person ends the run (closes the window): the program ends through
  // its exit procedure, and the process exits with `exit_code`. The first
  // end asked for stands.
  void RequestEnd(int exit_code);
  // The same for a reason that the person should hear of (the display
  // went away): `why` goes to standard error once the program has ended.
  void RequestEnd(int exit_code, std::string why);
  // Throws pc::EndRequest once an end has been asked for, or a stop
  // signal has come.
  void ThrowIfEndRequested();
  // The same, without the throw: while the program works, an end waits for
  // its next wait, and a host need not hold the work back meanwhile.
  bool EndRequested();
  // Readable once a stop signal has come (see StopSignals); -1 when the
  // run does not watch them.
  int stop_signal_fd() const { return signals_ ? signals_->wake_fd() : -1; }

 private:
  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait) override;
  void Work(pc::Machine& machine) override;

  pc::Machine machine_;
  std::unique_ptr<RunListeners> recorders_;
  ObserverBridge observer_;
  KeyWaitTracker key_wait_;
  const files::StopSignals* signals_;
  std::optional<int> end_code_;
  std::string end_message_;
  RunHost* host_ = nullptr;  // during Run
};

}  // namespace kn::frontend
