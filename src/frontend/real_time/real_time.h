// Machine time on the host's monotonic clock: from a starting point on,
// machine clocks = elapsed nanoseconds x 1,193,180 / 10^9.
#pragma once

#include <cstdint>
#include <limits>

#include "hardware/clock.h"

namespace kn::frontend {

inline constexpr int64_t kNsPerSecond = 1'000'000'000;
// Host time that never comes: HostAt's answer for a machine time beyond
// reach, kNever among them.
inline constexpr int64_t kNeverNs = std::numeric_limits<int64_t>::max();
// The machine never runs ahead by more than this in one step: after the
// host has stood still (suspended, stopped in a debugger), machine time
// goes on from where it was instead of racing through the lost time.
inline constexpr int64_t kMaxCatchUpNs = kNsPerSecond;

inline constexpr int64_t kMsPerDay = 86'400'000;

// The BIOS tick count at a time of day, given in milliseconds since
// midnight: as a PC's BIOS counts it from midnight, 18.2 ticks a second.
uint32_t TicksAtTimeOfDay(int64_t ms_since_midnight);

class RealTimeClock {
 public:
  // Machine time `machine_origin` is host time `host_origin_ns`.
  RealTimeClock(int64_t host_origin_ns, hardware::MachineTime machine_origin);

  // The machine time at host time `host_ns` (not before the origin).
  hardware::MachineTime MachineAt(int64_t host_ns) const;
  // The first host time at which machine time `time` has come; kNeverNs
  // when that lies beyond the host's clock.
  int64_t HostAt(hardware::MachineTime time) const;

  // Machine time at host time `host_ns`, for a machine whose clock stands
  // at `machine_now`: never behind it, and at most kMaxCatchUpNs ahead, the
  // rest of a longer gap being dropped from the mapping.
  hardware::MachineTime Advance(int64_t host_ns, hardware::MachineTime machine_now);
  // The same with no limit, after a sleep through ticks that nothing
  // depended on: all of them fall due.
  hardware::MachineTime CatchUp(int64_t host_ns, hardware::MachineTime machine_now) const;
  // From host time `host_ns` on, machine time goes on from `machine_now`:
  // the time in between did not pass for the machine (a pause).
  void Restart(int64_t host_ns, hardware::MachineTime machine_now);

 private:
  int64_t host_origin_ns_;
  hardware::MachineTime machine_origin_;
};

}  // namespace kn::frontend
