// The interrupt controller: IRQ0 (timer) and IRQ1 (keyboard) requests, the
// mask register at port 21h and end-of-interrupt at port 20h.
#pragma once

#include <cstdint>
#include <optional>

namespace kn::hardware {

inline constexpr int kIrqTimer = 0;
inline constexpr int kIrqKeyboard = 1;
// The timer's bit in the mask register (port 21h).
inline constexpr uint8_t kTimerIrqBit = 1u << kIrqTimer;
inline constexpr uint8_t kIrqVectorBase = 0x08;

class Pic {
 public:
  void Raise(int irq) { request_ |= static_cast<uint8_t>(1u << irq); }
  void Out8(uint16_t port, uint8_t value);
  uint8_t mask() const { return mask_; }
  bool requested(int irq) const { return (request_ >> irq) & 1u; }
  bool requesting() const { return request_ != 0; }

  // The request to serve next: unmasked, and of higher priority than any in service.
  std::optional<int> Pending() const;
  void Acknowledge(int irq);

 private:
  uint8_t mask_ = 0xFC;  // everything but the timer and the keyboard masked
  uint8_t request_ = 0;
  uint8_t in_service_ = 0;
};

}  // namespace kn::hardware
