// The headless host: a virtual clock that jumps to the next event at every
// idle, and the key script typed at the program's waits for a key.
//
// At the start of each wait for a key (see KeyWaitTracker) the next plain
// key of the script is typed, at once or after the linger, a reader's
// pause; a key still lingering when the next wait starts waits out the
// linger again there. Keys due at a tick are sent as the clock reaches them,
// whatever the program does; keys go to the keyboard in the order of their
// times, a plain key before one due at the same time.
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
  VirtualHost(RunDriver& driver, KeyScript script, hardware::MachineTime linger = 0)
      : driver_(driver), script_(std::move(script)), linger_(linger) {}

  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait,
                             bool key_wait_starts) override;
  // Keys due at a tick that the work has reached are sent, at their ticks.
  void Work(pc::Machine& machine) override;

 private:
  void TypeAtKeyWait(const pc::WaitInfo& wait);
  // The time of the next key to type, plain or timed; kNever when none.
  hardware::MachineTime next_due() const;
  // Types the key of next_due(), at `now` or later.
  void TypeNextDue(hardware::MachineTime now);
  void Type(const ScriptedKey& key, hardware::MachineTime at);

  RunDriver& driver_;
  KeyScript script_;
  hardware::MachineTime linger_;  // from the start of a wait to its plain key
  struct Lingering {
    ScriptedKey key;
    hardware::MachineTime at;
  };
  std::optional<Lingering> lingering_;  // a plain key taken, not yet typed
  int unanswered_ = 0;                  // default keys typed since the program last did something
  hardware::MachineTime last_activity_ = 0;
};

}  // namespace kn::frontend
