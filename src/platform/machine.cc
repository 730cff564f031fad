#include "platform/machine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/bios_data_area.h"
#include "platform/ports.h"

namespace kn::platform {
namespace {

// Handlers live at addresses in the system ROM segment, one byte apart.
inline constexpr uint16_t kHandlerSegment = kBiosRomSegment;
inline constexpr uint16_t kFirstHandlerOffset = 0xE000;

bool IsVgaPort(uint16_t port) {
  return port >= 0x3C0 && port <= 0x3DF;
}

}  // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      memory_(vga_),
      pit_(speaker_),
      video_(*this, config_.has_planar_mode),
      keyboard_(*this),
      timer_(*this),
      dos_(*this, config_.directory, config_.dos_major, config_.dos_minor) {
  next_handler_offset_ = kFirstHandlerOffset;
  timer_.PowerOn(config_.start_tick);
  keyboard_.PowerOn();
  video_.PowerOn();
  // DOS's own Ctrl-C and critical-error handlers: carry on, and fail the call.
  SetVector(kCtrlCVector, InstallHandler([] {}));
  SetVector(kCriticalErrorVector, InstallHandler([this] { registers_.set_al(critical::kFail); }));
  pit_.Reset(now_);
}

FarPtr Machine::InstallHandler(InterruptHandler handler) {
  FarPtr address{kHandlerSegment, next_handler_offset_++};
  handlers_[address.Linear()] = std::move(handler);
  return address;
}

FarPtr Machine::GetVector(uint8_t number) {
  uint32_t entry = uint32_t{number} * 4;
  return {memory_.Read16(entry + 2), memory_.Read16(entry)};
}

void Machine::SetVector(uint8_t number, FarPtr target) {
  uint32_t entry = uint32_t{number} * 4;
  memory_.Write16(entry, target.offset);
  memory_.Write16(entry + 2, target.segment);
}

void Machine::Interrupt(uint8_t number) {
  CallFar(GetVector(number));
}

void Machine::CallFar(FarPtr target) {
  auto it = handlers_.find(target.Linear());
  if (it != handlers_.end()) it->second();
}

void Machine::Out8(uint16_t port, uint8_t value) {
  if (IsVgaPort(port)) {
    vga_.Out8(port, value);
  } else if (port == ports::kPicCommand || port == ports::kPicMask) {
    pic_.Out8(port, value);
    DeliverInterrupts();
  } else if (port >= ports::kPitChannel0 && port <= ports::kPitControl) {
    pit_.Out8(port, value, now_);
  } else if (port == ports::kSystemControl) {
    speaker_.SetPort61(value, now_);
  }
}

void Machine::Out16(uint16_t port, uint16_t value) {
  if (IsVgaPort(port)) {
    vga_.Out16(port, value);
  } else {
    Out8(port, static_cast<uint8_t>(value));
    Out8(port + 1, static_cast<uint8_t>(value >> 8));
  }
}

uint8_t Machine::In8(uint16_t port) {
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

MachineTime Machine::NextEventTime() const {
  return std::min(pit_.next_irq0(), NextKeyboardTime());
}

MachineTime Machine::NextKeyboardTime() const {
  // The controller holds the next byte while the last one waits unread
  // behind an IRQ1 that has not been served (masked, or interrupts off).
  if (pic_.requested(kIrqKeyboard)) return kNever;
  // A byte sent for a time already past arrives now.
  return std::max(keyboard_controller_.next_time(), now_);
}

uint64_t Machine::Activity() const {
  const VgaCounters& c = vga_.counters();
  return c.reads + c.writes + c.port_writes + vga_.generation() + service_calls_;
}

void Machine::Wait(WaitKind kind) {
  uint64_t activity = Activity();
  bool new_wait = activity != last_wait_activity_ || kind != last_wait_kind_;
  last_wait_kind_ = kind;
  uint16_t head = memory_.Peek16(Linear(kBdaSegment, bda::kKeyboardHead));
  bool took_key = head != last_wait_keyboard_head_;
  last_wait_keyboard_head_ = head;
  WaitInfo info{kind, new_wait, took_key, now_, NextEventTime()};
  MachineTime until;
  if (host_ != nullptr) {
    until = host_->Idle(*this, info);
  } else {
    // Without a host the clock simply jumps to what happens next.
    if (info.next_event == kNever && kind != WaitKind::kKeyPoll) {
      throw std::logic_error("the machine waits for an event that can never come");
    }
    until = kind == WaitKind::kKeyPoll && (new_wait || took_key) ? now_ : info.next_event;
  }
  RunUntil(std::max(until, now_));
  last_wait_activity_ = Activity();
}

void Machine::RunUntil(MachineTime time) {
  DeliverInterrupts();
  for (;;) {
    MachineTime next = NextEventTime();
    if (next == kNever || next > time) break;
    now_ = next;
    if (pit_.next_irq0() == next) {
      pit_.OnIrq0(next);
      pic_.Raise(kIrqTimer);
    } else {
      keyboard_controller_.Deliver();
      pic_.Raise(kIrqKeyboard);
    }
    DeliverInterrupts();
  }
  if (time != kNever && time > now_) now_ = time;
}

void Machine::DeliverInterrupts() {
  if (interrupt_depth_ > 0) return;  // handlers do not nest
  while (interrupts_enabled_) {
    std::optional<int> irq = pic_.Pending();
    if (!irq) break;
    pic_.Acknowledge(*irq);
    struct Depth {
      Machine& m;
      explicit Depth(Machine& machine) : m(machine) {
        ++m.interrupt_depth_;
        m.interrupts_enabled_ = false;
      }
      ~Depth() {
        --m.interrupt_depth_;
        m.interrupts_enabled_ = true;
      }
    } depth(*this);
    Interrupt(static_cast<uint8_t>(kIrqVectorBase + *irq));
  }
}

}  // namespace kn::platform
