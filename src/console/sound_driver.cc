#include "console/sound_driver.h"

#include <cmath>

#include "console/runtime_timing.h"
#include "errors/runtime_error.h"
#include "firmware/bios_timer.h"
#include "hardware/clock.h"
#include "hardware/pic.h"
#include "hardware/ports.h"

namespace kn::console {
namespace {

namespace ports = hardware::ports;

// Port 61h: timer channel 2 gate and speaker data.
inline constexpr uint8_t kSpeakerBits = 0x03;
// Channel 2, low then high byte, mode 3 (square wave), binary.
inline constexpr uint8_t kChannel2SquareWave = 0xB6;
// Channel 0 counts while the driver runs, and the BIOS's count (0 = 65,536).
inline constexpr uint16_t kFastTimerCount = 2048;
inline constexpr uint16_t kBiosTimerCount = 0;
// 2048 × 32 = 65,536: every 32nd fast period is one BIOS tick.
inline constexpr uint8_t kPeriodsPerBiosTick = hardware::kClocksPerTick / kFastTimerCount;

// A duration of d ticks counts 22 × d; the note then lasts count × 1.5 fast
// periods, 33 for each tick asked for.
inline constexpr double kCountsPerTick = 22.0;
inline constexpr double kDurationLimit = 65536.0;
inline constexpr uint16_t kWordMax = 0xFFFF;
// Frequencies from 1 up to below this are refused; 0 is a rest.
inline constexpr uint16_t kLowestFrequency = 37;
// A rest plays the divisor of this frequency, far above hearing.
inline constexpr uint16_t kRestFrequency = 0xFFFF;

// Read-modify-write of a port's bits, leaving the others as they are.
void SetPortBits(pc::Machine& machine, uint16_t port, uint8_t bits) {
  machine.Out8(port, static_cast<uint8_t>(machine.In8(port) | bits));
}
void ClearPortBits(pc::Machine& machine, uint16_t port, uint8_t bits) {
  machine.Out8(port, static_cast<uint8_t>(machine.In8(port) & ~bits));
}

// Round to nearest, ties to even, as the FPU's default rounding does.
double RoundHalfEven(double x) {
  double floor = std::floor(x);
  double fraction = x - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace

bool NoteQueue::Push(const NoteRecord& note) {
  if (!HasRoom()) return false;
  PutByte(note.kind);
  PutByte(static_cast<uint8_t>(note.length));
  PutByte(static_cast<uint8_t>(note.length >> 8));
  PutByte(static_cast<uint8_t>(note.divisor));
  PutByte(static_cast<uint8_t>(note.divisor >> 8));
  return true;
}

NoteRecord NoteQueue::Pop() {
  NoteRecord note;
  note.kind = TakeByte();
  note.length = TakeByte();
  note.length = static_cast<uint16_t>(note.length | TakeByte() << 8);
  note.divisor = TakeByte();
  note.divisor = static_cast<uint16_t>(note.divisor | TakeByte() << 8);
  return note;
}

void NoteQueue::Clear() {
  head_ = 0;
  held_ = 0;
}

void NoteQueue::PutByte(uint8_t value) {
  bytes_[(head_ + held_) % kCapacity] = value;
  ++held_;
}

uint8_t NoteQueue::TakeByte() {
  uint8_t value = bytes_[head_];
  head_ = (head_ + 1) % kCapacity;
  --held_;
  return value;
}

SoundDriver::SoundDriver(pc::Machine& machine)
    : machine_(machine), handler_(machine.InstallHandler([this] { OnTimerInterrupt(); })) {}

void SoundDriver::Beep(uint16_t frequency, float duration, errors::CallSite where) {
  machine_.Spend(ServiceCost(3) + kBeepArithmetic);
  // Negative (or not a number): refused; zero: silence.
  if (!(duration >= 0.0f)) errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  if (duration == 0.0f) {
    Stop();
    return;
  }
  if (RoundHalfEven(duration) >= kDurationLimit) {
    errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  }
  // A float times 22 is exact in a double, so 1.0 gives exactly 22.
  double rounded = RoundHalfEven(double{duration} * kCountsPerTick);
  uint32_t count = rounded > kWordMax ? kWordMax : static_cast<uint32_t>(rounded);
  if (count == 0) return;

  // At most one note ahead of the sounding one, and that one nearly done.
  while (notes_waiting_ > 1 || periods_left_ > 1) machine_.Wait(hardware::WaitKind::kTime);

  if (frequency != 0 && frequency < kLowestFrequency) {
    errors::RaiseRuntimeError(errors::kIllegalFunctionCall, where);
  }
  NoteRecord note;
  note.kind = kNoteKind;
  uint32_t length = count + count / 2;
  note.length = static_cast<uint16_t>(length > kWordMax ? kWordMax : length);
  note.divisor =
      static_cast<uint16_t>(hardware::kPitHz / (frequency == 0 ? kRestFrequency : frequency));

  // The driver reads the queue at interrupt level: the record, the counter and
  // the start go in with interrupts disabled.
  for (;;) {
    machine_.DisableInterrupts();
    if (queue_.Push(note)) break;
    machine_.EnableInterrupts();
    machine_.Wait(hardware::WaitKind::kTime);
  }
  ++notes_waiting_;
  if (!running_) Start();
  machine_.EnableInterrupts();
}

void SoundDriver::Stop() {
  if (running_) Halt();
}

// Hooks the timer and speeds it up. Channel 0 takes the new count without a
// control word, so it keeps its phase: the current BIOS tick runs out first,
// and that interrupt is the driver's first.
void SoundDriver::Start() {
  previous_handler_ = machine_.GetVector(firmware::kTimerVector);
  machine_.SetVector(firmware::kTimerVector, handler_);
  machine_.Out8(ports::kPitChannel0, static_cast<uint8_t>(kFastTimerCount));
  machine_.Out8(ports::kPitChannel0, static_cast<uint8_t>(kFastTimerCount >> 8));
  machine_.Out8(ports::kPitControl, kChannel2SquareWave);
  SetPortBits(machine_, ports::kSystemControl, kSpeakerBits);
  ClearPortBits(machine_, ports::kPicMask, hardware::kTimerIrqBit);
  periods_left_ = 0;
  periods_to_bios_tick_ = kPeriodsPerBiosTick;
  running_ = true;
}

// Silence, and the timer given back to the BIOS at its own rate. The timer
// interrupt stays masked until vector and count agree again.
void SoundDriver::Halt() {
  SetPortBits(machine_, ports::kPicMask, hardware::kTimerIrqBit);
  ClearPortBits(machine_, ports::kSystemControl, kSpeakerBits);
  queue_.Clear();
  notes_waiting_ = 0;
  periods_left_ = 0;
  machine_.SetVector(firmware::kTimerVector, previous_handler_);
  // Taken when the running fast count runs out: one more short period follows.
  machine_.Out8(ports::kPitChannel0, static_cast<uint8_t>(kBiosTimerCount));
  machine_.Out8(ports::kPitChannel0, static_cast<uint8_t>(kBiosTimerCount >> 8));
  running_ = false;
  ClearPortBits(machine_, ports::kPicMask, hardware::kTimerIrqBit);
}

// Order within one interrupt: the speaker first, so that a note changes at the
// interrupt's own moment and not after the BIOS's tick work (and the INT 1Ch
// hooks it calls); the acknowledgement last, so that no further timer
// interrupt comes while the queue is half read. The interrupt that stops the
// driver still counts towards the BIOS tick and is still acknowledged.
void SoundDriver::OnTimerInterrupt() {
  machine_.Spend(kSoundInterruptWork);
  // 1. The sounding note uses up a period.
  if (periods_left_ > 0) --periods_left_;
  if (periods_left_ == 0) {
    if (notes_waiting_ == 0) {
      // 2. Nothing more to play.
      Halt();
    } else {
      // 3. The next note.
      NoteRecord note = queue_.Pop();
      --notes_waiting_;
      periods_left_ = note.length;
      machine_.Out8(ports::kPitChannel2, static_cast<uint8_t>(note.divisor));
      machine_.Out8(ports::kPitChannel2, static_cast<uint8_t>(note.divisor >> 8));
    }
  }
  // 4. Counting from the driver's first interrupt, the 32nd, 64th, … go to
  // the BIOS, which counts the tick and acknowledges; the driver acknowledges
  // the others itself. Counted so, the BIOS never gets more ticks than whole
  // 65,536-clock spans have passed, wherever the driver stops (the stop adds
  // one interrupt at the BIOS after one more fast period).
  if (--periods_to_bios_tick_ == 0) {
    periods_to_bios_tick_ = kPeriodsPerBiosTick;
    machine_.CallFar(previous_handler_);
  } else {
    machine_.Out8(ports::kPicCommand, ports::kNonSpecificEoi);
  }
}

}  // namespace kn::console
