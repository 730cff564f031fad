// Machine time, counted in input clocks of the interval timer, and the one
// clock of the machine: it jumps to a time when the processor waits, and
// moves on by the cost of every access and call while it works.
#pragma once

#include <cstdint>
#include <limits>

namespace kn::hardware {

using MachineTime = uint64_t;
// Processor clocks of the reference PC (a 25 MHz 386DX): the unit of every cost.
using Cycles = uint64_t;

inline constexpr uint32_t kPitHz = 1'193'180;
inline constexpr uint32_t kClocksPerTick = 65'536;  // one BIOS tick, ~54.9 ms
inline constexpr MachineTime kNever = std::numeric_limits<MachineTime>::max();
inline constexpr uint32_t kReferenceCpuHz = 25'000'000;

constexpr double ClocksToSeconds(MachineTime t) {
  return static_cast<double>(t) / kPitHz;
}

// How fast the processor works against the reference PC: `numerator` /
// `denominator` times its speed, or infinitely fast (instant: the work
// between two poll points takes no time at all).
struct Speed {
  uint32_t numerator = 1;
  uint32_t denominator = 1;
  bool instant = false;

  static constexpr Speed Reference() { return {}; }
  static constexpr Speed Instant() { return {1, 1, true}; }
  friend bool operator==(const Speed&, const Speed&) = default;
};

class Clock {
 public:
  explicit Clock(Speed speed = Speed::Reference());

  // Exact: the whole cycles spent so far, converted with the remainder
  // carried, so a run gives the same times on every host.
  MachineTime now() const {
    // Settled, the fraction carried is less than a timer clock.
    return pending_ == 0 ? base_ : base_ + (carried_ + pending_ * per_cycle_) / per_clock_;
  }
  bool instant() const { return per_cycle_ == 0; }
  // The cycles of the reference PC that all the work so far has cost,
  // whatever the speed: what the cost model charged.
  Cycles spent() const { return spent_ + pending_; }

  // Work: the clock moves on by the cost. One add, for it comes with every
  // access to video memory; the board settles the sum at its poll points.
  void Spend(Cycles cycles) { pending_ += cycles; }
  // Folds the cycles spent into the time; now() stays what it was. The
  // work between two settlings, scaled, must fit in 64 bits: hours of the
  // reference PC's work even at a thousandth of its speed.
  void Settle();
  // A wait: the clock stands at `time` (not before now) and the fraction of
  // a timer clock left over from the work before is dropped.
  void JumpTo(MachineTime time);

 private:
  uint64_t per_cycle_;  // timer clocks per cycle = per_cycle_ / per_clock_
  uint64_t per_clock_;
  MachineTime base_ = 0;
  uint64_t carried_ = 0;  // in units of 1 / per_clock_ timer clock
  Cycles pending_ = 0;
  Cycles spent_ = 0;  // settled
};

}  // namespace kn::hardware
