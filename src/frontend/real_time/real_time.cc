#include "frontend/real_time/real_time.h"

#include <algorithm>

#include "firmware/bios_data_area.h"

namespace kn::frontend {
namespace {

using hardware::kPitHz;
using hardware::MachineTime;

inline constexpr uint64_t kNs = kNsPerSecond;

// Whole seconds and the rest, so that no product overflows 64 bits.
MachineTime NsToClocks(uint64_t ns) {
  return ns / kNs * kPitHz + ns % kNs * kPitHz / kNs;
}

// Rounded up: the first nanosecond at which `clocks` have gone by; kNeverNs
// when that lies beyond `limit_ns`.
int64_t ClocksToNs(MachineTime clocks, int64_t limit_ns) {
  uint64_t seconds = clocks / kPitHz;
  if (seconds >= static_cast<uint64_t>(limit_ns) / kNs) return kNeverNs;
  return static_cast<int64_t>(seconds * kNs + (clocks % kPitHz * kNs + kPitHz - 1) / kPitHz);
}

}  // namespace

uint32_t TicksAtTimeOfDay(int64_t ms_since_midnight) {
  int64_t ms = std::clamp<int64_t>(ms_since_midnight, 0, kMsPerDay - 1);
  auto ticks = static_cast<uint32_t>(ms * kPitHz / (int64_t{hardware::kClocksPerTick} * 1000));
  return std::min(ticks, firmware::kTicksPerDay - 1);
}

RealTimeClock::RealTimeClock(int64_t host_origin_ns, MachineTime machine_origin)
    : host_origin_ns_(host_origin_ns), machine_origin_(machine_origin) {}

MachineTime RealTimeClock::MachineAt(int64_t host_ns) const {
  if (host_ns <= host_origin_ns_) return machine_origin_;
  return machine_origin_ + NsToClocks(static_cast<uint64_t>(host_ns - host_origin_ns_));
}

int64_t RealTimeClock::HostAt(MachineTime time) const {
  if (time <= machine_origin_) return host_origin_ns_;
  int64_t ns = ClocksToNs(time - machine_origin_, kNeverNs - host_origin_ns_);
  return ns == kNeverNs ? kNeverNs : host_origin_ns_ + ns;
}

MachineTime RealTimeClock::Advance(int64_t host_ns, MachineTime machine_now) {
  MachineTime time = MachineAt(host_ns);
  MachineTime limit = machine_now + NsToClocks(kMaxCatchUpNs);
  if (time > limit) {
    host_origin_ns_ = host_ns;
    machine_origin_ = limit;
    time = limit;
  }
  return std::max(time, machine_now);
}

MachineTime RealTimeClock::CatchUp(int64_t host_ns, MachineTime machine_now) const {
  return std::max(MachineAt(host_ns), machine_now);
}

void RealTimeClock::Restart(int64_t host_ns, MachineTime machine_now) {
  host_origin_ns_ = host_ns;
  machine_origin_ = machine_now;
}

}  // namespace kn::frontend
