// The key script typed into a run, the one way for every host: the
// headless host's virtual clock and the real-time hosts' keys alike, so
// that a window's run is the one a headless run of the same keys makes.
// KeyScript says which key is due when; these type them.
#pragma once

#include "frontend/keys/key_script.h"
#include "frontend/run/run_driver.h"
#include "hardware/clock.h"

namespace kn::frontend {

struct KeysTyped {
  hardware::MachineTime until;     // where the wait goes to
  hardware::MachineTime last = 0;  // the time of the last key typed; 0: none
};

// At an idle whose wait would go to `until`: every key due by then, each at
// its time, or at the machine's time when that has passed; a key due
// before the next interrupt ends the wait there.
KeysTyped TypeKeysUntil(RunDriver& driver, KeyScript& script, hardware::MachineTime until);

// In work: the keys the work has reached, each at its own time. The time
// of the last key typed; 0: none.
hardware::MachineTime TypeKeysReached(RunDriver& driver, KeyScript& script);

}  // namespace kn::frontend
