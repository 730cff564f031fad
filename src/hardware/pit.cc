#include "hardware/pit.h"

#include "hardware/ports.h"
#include "hardware/speaker.h"

namespace kn::hardware {
namespace {

inline constexpr uint8_t kSquareWave = 3;

// The halves of a count in mode 3; an odd count is high one clock longer.
constexpr uint32_t HighHalf(uint32_t count) {
  return count - count / 2;
}
constexpr uint32_t LowHalf(uint32_t count) {
  return count / 2;
}

}  // namespace

Pit::Pit(Speaker& speaker) : speaker_(speaker) {}

void Pit::Reset(MachineTime now) {
  channel0_ = {};
  channel0_.counting = true;
  StartCycle(now);
  channel2_ = {};
}

// A whole count of channel 0 begins: the output rises (the IRQ0 at `start`
// is the previous count's end) and stays high for the first half.
void Pit::StartCycle(MachineTime start) {
  next_irq0_ = start + channel0_.period;
  fall_ = channel0_.mode == kSquareWave ? start + HighHalf(channel0_.period) : start;
}

// Takes one byte of a count as the access mode says; true when the count is complete.
bool Pit::WriteCount(Channel& channel, uint8_t value, uint32_t& count) {
  if (channel.access == 3 && !channel.high_next) {
    channel.low = value;
    channel.high_next = true;
    return false;
  }
  uint16_t raw;
  if (channel.access == 1)
    raw = value;
  else if (channel.access == 2)
    raw = static_cast<uint16_t>(value << 8);
  else
    raw = static_cast<uint16_t>(channel.low | (value << 8));
  channel.high_next = false;
  count = raw == 0 ? 65536 : raw;
  return true;
}

void Pit::LoadChannel0(uint32_t count, MachineTime now) {
  if (!channel0_.counting) {
    // The first count after a control word starts the channel.
    channel0_.period = count;
    channel0_.pending = 0;
    channel0_.counting = true;
    StartCycle(now);
  } else if (now < fall_) {
    // In the high half: the count is loaded when the output falls, and the
    // low half that follows is already the new count's.
    channel0_.period = count;
    channel0_.pending = 0;
    next_irq0_ = fall_ + LowHalf(count);
  } else {
    // In the low half (or outside mode 3): loaded when the count ends.
    channel0_.pending = count;
  }
}

void Pit::Out8(uint16_t port, uint8_t value, MachineTime now) {
  if (port == ports::kPitControl) {
    int select = value >> 6;
    int access = (value >> 4) & 3;
    if (access == 0) return;  // counter latch: reads are not modelled
    Channel* channel = select == 0 ? &channel0_ : select == 2 ? &channel2_ : nullptr;
    if (channel == nullptr) return;
    channel->access = static_cast<uint8_t>(access);
    channel->mode = (value >> 1) & 7;
    channel->high_next = false;
    // A control word stops the channel until its new count arrives.
    channel->counting = false;
    if (select == 0) {
      next_irq0_ = kNever;
      fall_ = kNever;
    } else {
      speaker_.SetChannel2(0, now);
    }
    return;
  }
  uint32_t count = 0;
  if (port == ports::kPitChannel0) {
    if (WriteCount(channel0_, value, count)) LoadChannel0(count, now);
  } else if (port == ports::kPitChannel2) {
    if (!WriteCount(channel2_, value, count)) return;
    channel2_.period = count;
    channel2_.counting = true;
    speaker_.SetChannel2(count, now);
  }
}

void Pit::OnIrq0(MachineTime now) {
  if (channel0_.pending != 0) {
    channel0_.period = channel0_.pending;
    channel0_.pending = 0;
  }
  StartCycle(now);
}

}  // namespace kn::hardware
