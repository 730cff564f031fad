#include "platform/bios_timer.h"

#include "platform/bios_data_area.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace kn::platform {

BiosTimer::BiosTimer(Machine& machine) : machine_(machine) {}

void BiosTimer::PowerOn(uint32_t start_tick) {
  machine_.memory().Write32(Linear(kBdaSegment, bda::kTickCount), start_tick % kTicksPerDay);
  machine_.memory().Write8(Linear(kBdaSegment, bda::kMidnightFlag), 0);
  machine_.SetVector(kTimerVector, machine_.InstallHandler([this] { HandleInterrupt(); }));
  // The user tick does nothing until a program hooks it.
  machine_.SetVector(kUserTickVector, machine_.InstallHandler([] {}));
}

uint32_t BiosTimer::ticks() {
  return machine_.memory().Read32(Linear(kBdaSegment, bda::kTickCount));
}

void BiosTimer::HandleInterrupt() {
  Memory& memory = machine_.memory();
  uint32_t count = ticks() + 1;
  if (count >= kTicksPerDay) {
    count = 0;
    memory.Write8(Linear(kBdaSegment, bda::kMidnightFlag), 1);
  }
  memory.Write32(Linear(kBdaSegment, bda::kTickCount), count);
  ++ticks_since_power_on_;
  machine_.Interrupt(kUserTickVector);
  machine_.Out8(ports::kPicCommand, ports::kNonSpecificEoi);
}

}  // namespace kn::platform
