// The programmable interval timer: channel 0 drives IRQ0, channel 2 the
// speaker. Counts of 0 mean 65,536.
//
// Channel 0 counts in mode 3, square wave, as the BIOS sets it: its output
// is high for the first half of each count (N - N/2 clocks), low for the
// second (N/2), and IRQ0 comes with each rise, at the end of a whole count.
// A count written while the channel counts takes effect at the end of the
// current half-cycle: written in the high half, it is loaded when the
// output falls, and its own low half ends in the next IRQ0; written in the
// low half, it is loaded with the next IRQ0. In the other modes a new count
// waits for the end of the whole count.
#pragma once

#include <cstdint>

#include "hardware/clock.h"

namespace kn::hardware {

class Speaker;

class Pit {
 public:
  explicit Pit(Speaker& speaker);

  void Out8(uint16_t port, uint8_t value, MachineTime now);

  // When channel 0 next raises IRQ0, and what happens when it does.
  MachineTime next_irq0() const { return next_irq0_; }
  void OnIrq0(MachineTime now);
  // The count that channel 0 counts now, or loads at its next reload.
  uint32_t channel0_period() const { return channel0_.period; }

  // Counts set at power-on by the BIOS: channel 0 at 65,536, mode 3.
  void Reset(MachineTime now);

 private:
  struct Channel {
    uint8_t mode = 3;
    uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool high_next = false;
    uint8_t low = 0;
    uint32_t period = 65536;  // the count in use
    uint32_t pending = 0;     // a count written while counting, not yet loaded
    bool counting = false;
  };
  bool WriteCount(Channel& channel, uint8_t value, uint32_t& count);
  void StartCycle(MachineTime start);
  void LoadChannel0(uint32_t count, MachineTime now);

  Speaker& speaker_;
  Channel channel0_;
  Channel channel2_;
  MachineTime next_irq0_ = kNever;
  // Where the output of channel 0 falls in the current count: the end of
  // its high half (the count's start in the modes without halves).
  MachineTime fall_ = kNever;
};

}  // namespace kn::hardware
