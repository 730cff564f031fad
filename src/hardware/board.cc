#include "hardware/board.h"

#include <algorithm>

#include "hardware/bus_timing.h"
#include "hardware/ports.h"

namespace kn::hardware {
namespace {

// Long work polls every 0.1 ms of the reference PC.
inline constexpr Cycles kPollSlice = kReferenceCpuHz / 10'000;

// Handlers live at addresses in the system ROM segment, one byte apart.
inline constexpr uint16_t kHandlerSegment = kBiosRomSegment;
inline constexpr uint16_t kFirstHandlerOffset = 0xE000;

bool IsVgaPort(uint16_t port) {
  return port >= 0x3C0 && port <= 0x3DF;
}

}  // namespace

Board::Board(Speed speed)
    : clock_(speed),
      memory_(vga_, clock_),
      pit_(speaker_),
      next_handler_offset_(kFirstHandlerOffset) {}

FarPtr Board::InstallHandler(InterruptHandler handler) {
  FarPtr address{kHandlerSegment, next_handler_offset_++};
  handlers_[address.Linear()] = std::move(handler);
  return address;
}

FarPtr Board::GetVector(uint8_t number) {
  uint32_t entry = uint32_t{number} * 4;
  return {memory_.Read16(entry + 2), memory_.Read16(entry)};
}

void Board::SetVector(uint8_t number, FarPtr target) {
  uint32_t entry = uint32_t{number} * 4;
  memory_.Write16(entry, target.offset);
  memory_.Write16(entry + 2, target.segment);
}

void Board::Interrupt(uint8_t number) {
  clock_.Spend(bus::kSoftwareInterrupt);
  Dispatch(GetVector(number));
}

void Board::CallFar(FarPtr target) {
  clock_.Spend(bus::kChainedHandler);
  Dispatch(target);
}

void Board::Dispatch(FarPtr target) {
  auto it = handlers_.find(target.Linear());
  if (it != handlers_.end()) it->second();
}

// Each access is charged before it takes effect: a write reaches its device
// at the end of its bus cycle.
void Board::Out8(uint16_t port, uint8_t value) {
  clock_.Spend(bus::kPortWrite8);
  if (IsVgaPort(port)) {
    vga_.Out8(port, value);
  } else if (port == ports::kPicCommand || port == ports::kPicMask) {
    pic_.Out8(port, value);
    DeliverInterrupts();
  } else if (port >= ports::kPitChannel0 && port <= ports::kPitControl) {
    pit_.Out8(port, value, clock_.now());
  } else if (port == ports::kSystemControl) {
    speaker_.SetPort61(value, clock_.now());
  }
}

void Board::Out16(uint16_t port, uint16_t value) {
  if (IsVgaPort(port)) {
    clock_.Spend(bus::kPortWrite16);
    vga_.Out16(port, value);
  } else {
    Out8(port, static_cast<uint8_t>(value));
    Out8(port + 1, static_cast<uint8_t>(value >> 8));
  }
}

uint8_t Board::In8(uint16_t port) {
  clock_.Spend(bus::kPortRead8);
  if (IsVgaPort(port)) return vga_.In8(port);
  switch (port) {
    case ports::kPicMask:
      return pic_.mask();
    case ports::kKeyboardData:
      return keyboard_controller_.data();
    case ports::kSystemControl:
      return speaker_.port61();
    default:
      return 0xFF;
  }
}

MachineTime Board::NextEventTime() const {
  return std::min(pit_.next_irq0(), NextKeyboardTime());
}

MachineTime Board::NextKeyboardTime() const {
  // The controller holds the next byte while the last one waits unread
  // behind an IRQ1 that has not been served (masked, or interrupts off).
  if (pic_.requested(kIrqKeyboard)) return kNever;
  // A byte sent for a time already past arrives now.
  return std::max(keyboard_controller_.next_time(), clock_.now());
}

uint64_t Board::Activity() const {
  const VgaCounters& c = vga_.counters();
  return c.reads + c.writes + c.port_writes + vga_.generation() + service_calls_;
}

void Board::ServiceCall(Cycles cost) {
  ++service_calls_;
  Poll();
  clock_.Spend(cost);
}

void Board::SpendPolling(Cycles cycles) {
  // Work that takes no time has nothing to come through it.
  if (clock_.instant()) {
    Poll();
    return;
  }
  while (cycles > 0) {
    Cycles slice = std::min(cycles, kPollSlice);
    clock_.Spend(slice);
    cycles -= slice;
    Poll();
  }
}

// The idler hears of the work only when its time has moved on since it last
// heard of the machine: work that takes no time (an instant processor) goes
// on unseen between two waits.
void Board::Poll() {
  if (interrupt_depth_ > 0) return;
  clock_.Settle();
  MachineTime now = clock_.now();
  if (idler_ != nullptr && now > told_idler_) {
    told_idler_ = now;
    idler_->Work(now);
  }
  if (pic_.requesting() || NextEventTime() <= clock_.now()) RunUntil(clock_.now());
}

void Board::Wait(WaitKind kind) {
  clock_.Settle();
  uint64_t activity = Activity();
  bool new_wait = activity != last_wait_activity_ || kind != last_wait_kind_;
  last_wait_kind_ = kind;
  PollPoint point{kind, new_wait, clock_.now(), NextEventTime()};
  MachineTime until = idler_ != nullptr ? idler_->Idle(point) : IdleWithoutHost(point, false);
  RunUntil(std::max(until, clock_.now()));
  told_idler_ = clock_.now();
  last_wait_activity_ = Activity();
}

// An event that fell due while the processor worked is delivered now, late;
// the timer still counts from the moment it fell due, so its rate is exact.
void Board::RunUntil(MachineTime time) {
  DeliverInterrupts();
  for (;;) {
    // What fell due while the handlers before it ran is due as well.
    MachineTime next = NextEventTime();
    if (next == kNever || next > std::max(time, clock_.now())) break;
    clock_.JumpTo(next);
    if (pit_.next_irq0() == next) {
      pit_.OnIrq0(next);
      pic_.Raise(kIrqTimer);
    } else {
      keyboard_controller_.Deliver();
      pic_.Raise(kIrqKeyboard);
    }
    DeliverInterrupts();
  }
  if (time != kNever) clock_.JumpTo(time);
}

void Board::DeliverInterrupts() {
  if (interrupt_depth_ > 0) return;  // handlers do not nest
  while (interrupts_enabled_) {
    std::optional<int> irq = pic_.Pending();
    if (!irq) break;
    pic_.Acknowledge(*irq);
    struct Depth {
      Board& m;
      explicit Depth(Board& board) : m(board) {
        ++m.interrupt_depth_;
        m.interrupts_enabled_ = false;
      }
      ~Depth() {
        --m.interrupt_depth_;
        m.interrupts_enabled_ = true;
      }
    } depth(*this);
    clock_.Spend(bus::kHardwareInterrupt);
    Dispatch(GetVector(static_cast<uint8_t>(kIrqVectorBase + *irq)));
  }
}

}  // namespace kn::hardware
