// What the machine asks of the computer it runs on: to idle while the
// program waits. Front ends implement it; the core never sleeps itself.
#pragma once

#include "hardware/clock.h"
#include "hardware/wait.h"

namespace kn::pc {

class Machine;

// A poll point of a wait as the host hears of it: the board's (the kind of
// wait, whether it is a new one, the time, the next event), and what the
// whole PC adds.
struct WaitInfo : hardware::PollPoint {
  // The program took a key from the BIOS buffer since the previous idle: a
  // loop that empties the buffer polls again at once without waiting.
  bool took_key;
};

// Thrown out of Idle when the person at the computer ends the run (closes
// the window, interrupts the process). The program ends the run as its own
// orderly end does, through its exit procedure; the host decides the
// process's exit code. A host that is waited on again after asking keeps
// throwing it.
struct EndRequest {};

class Host {
 public:
  virtual ~Host() = default;
  // Called at every poll point of a wait. The host may send keys to the
  // machine's keyboard controller, and returns the machine time to run to:
  // a virtual clock jumps to the next event, a real one returns the time on
  // the wall once it has slept. Interrupts due by then are delivered in
  // order after it returns.
  virtual hardware::MachineTime Idle(Machine& machine, const WaitInfo& wait) = 0;
  // Called at every poll point of the program's work, with the machine time
  // the work has reached: the host may send the keys that came in by then
  // and show the screen, and a host on a real clock waits here until that
  // time has come. It cannot move the machine's clock.
  virtual void Work(Machine& /*machine*/) {}
};

}  // namespace kn::pc
