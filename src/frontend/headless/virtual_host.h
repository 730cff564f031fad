// The headless host: a virtual clock that jumps to the next event at every
// idle, and the key script (KeyScript) typed at the program's waits for a
// key (see KeyWaitTracker) and at its ticks, as the clock reaches them,
// whatever the program does.
//
// A run that could only wait forever is stopped with HostStop: the key list
// used up at a wait with no time limit, a wait for an event that never
// comes, a day of machine time with nothing done.
#pragma once

#include <cstdint>
#include <optional>

#include "firmware/bios_data_area.h"
#include "frontend/keys/key_script.h"
#include "frontend/run/run_driver.h"
#include "pc/host.h"

namespace kn::frontend {

// Without a key list, Space typed this many times at one wait, with nothing
// done in between, means the program is not waiting for Space.
inline constexpr int kMaxUnansweredDefaultKeys = 64;
// Machine time with nothing done after which the run is stopped.
inline constexpr hardware::MachineTime kMaxQuietClocks =
    hardware::MachineTime{firmware::kTicksPerDay} * hardware::kClocksPerTick;

class VirtualHost : public RunHost {
 public:
  VirtualHost(RunDriver& driver, KeyScript script) : driver_(driver), script_(std::move(script)) {}

  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait,
                             bool key_wait_starts) override;
  // Keys due at a tick that the work has reached are sent, at their ticks.
  void Work(pc::Machine& machine) override;

 private:
  void StartKeyWait(const pc::WaitInfo& wait);

  RunDriver& driver_;
  KeyScript script_;
  int unanswered_ = 0;  // default keys typed since the program last did something
  hardware::MachineTime last_activity_ = 0;
};

}  // namespace kn::frontend
