#include "hardware/clock.h"

#include <numeric>

namespace kn::hardware {

Clock::Clock(Speed speed) {
  if (speed.instant) {
    per_cycle_ = 0;
    per_clock_ = 1;
  } else {
    // timer clocks per cycle = kPitHz / (kReferenceCpuHz * factor), in lowest terms.
    uint64_t per_cycle = uint64_t{kPitHz} * speed.denominator;
    uint64_t per_clock = uint64_t{kReferenceCpuHz} * speed.numerator;
    uint64_t common = std::gcd(per_cycle, per_clock);
    per_cycle_ = per_cycle / common;
    per_clock_ = per_clock / common;
  }
}

void Clock::Settle() {
  if (pending_ == 0) return;
  spent_ += pending_;
  if (per_cycle_ == 0) {  // instant: the work takes no time
    pending_ = 0;
    return;
  }
  uint64_t scaled = carried_ + pending_ * per_cycle_;
  base_ += scaled / per_clock_;
  carried_ = scaled % per_clock_;
  pending_ = 0;
}

void Clock::JumpTo(MachineTime time) {
  Settle();
  if (time > base_) {
    base_ = time;
    carried_ = 0;
  }
}

}  // namespace kn::hardware
