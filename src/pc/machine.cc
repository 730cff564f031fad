#include "pc/machine.h"

#include "firmware/bios_data_area.h"

namespace kn::pc {

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      video_(board_, config_.has_planar_mode),
      keyboard_(board_),
      timer_(board_),
      dos_(board_, video_, keyboard_, config_.directory, config_.dos_major, config_.dos_minor) {
  board_.SetIdler(this);
  // Power-on, in the order that hands out the handler addresses.
  timer_.PowerOn(config_.start_tick);
  keyboard_.PowerOn();
  video_.PowerOn();
  dos_.PowerOn();
}

hardware::MachineTime Machine::Idle(const hardware::PollPoint& point) {
  // The keyboard BIOS counts the keys it hands out; a wait learns whether
  // the count moved since the one before.
  uint64_t taken = keyboard_.keys_taken();
  bool took_key = taken != keys_taken_at_last_wait_;
  keys_taken_at_last_wait_ = taken;
  if (host_ == nullptr) return hardware::IdleWithoutHost(point, took_key);
  return host_->Idle(*this, {point, took_key});
}

void Machine::Work(hardware::MachineTime /*now*/) {
  if (host_ != nullptr) host_->Work(*this);
}

}  // namespace kn::pc
