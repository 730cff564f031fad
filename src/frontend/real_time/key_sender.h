// The keys of a real-time host (the window, the web page) to the machine,
// on the host's clock: each key the person moves is due in the run's key
// script at the machine time the host's clock shows as it moves, and is
// typed from there as a headless run types its timed keys (type_keys.h), so
// that a run is the one a headless run of the same keys makes. A key sent
// is an interrupt due now, so the host stops sleeping once one has gone
// (sent()).
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/keys/host_keyboard.h"
#include "frontend/keys/key_motion.h"
#include "frontend/keys/key_script.h"
#include "frontend/keys/pc_keys.h"
#include "frontend/real_time/real_time.h"
#include "frontend/run/run_driver.h"

namespace kn::frontend {

class KeySender {
 public:
  KeySender(RunDriver& driver, RealTimeClock& clock, KeyScript& script)
      : driver_(driver), clock_(clock), script_(script) {}

  // The machine time the host's clock shows at host time `now_ns`, never
  // behind the machine's: while the machine catches up with the ticks of a
  // sleep (CatchUpTo), the clock as it is, however far ahead; else as
  // RealTimeClock::Advance has it (a host that stood still drops the time
  // it lost).
  hardware::MachineTime MachineAt(int64_t now_ns);
  // The machine is to catch up with the ticks of a sleep up to `time`
  // (kNever: while the sleep lasts).
  void CatchUpTo(hardware::MachineTime time) { catching_up_to_ = time; }
  bool catching_up() const { return driver_.machine().now() < catching_up_to_; }

  // Key `key` moves at host time `now_ns`. Nothing for no bytes.
  void Send(int64_t now_ns, const PcKey& key, KeyMotion motion, const std::vector<uint8_t>& bytes);
  // The bytes of a key event, in order.
  void Send(int64_t now_ns, const KeyOutcome& outcome);
  // The typematic repeat of `keyboard` (a PcKeyboard or HostKeyboard) due
  // by `now_ns`, if any.
  template <typename Keyboard>
  void Repeat(int64_t now_ns, Keyboard& keyboard) {
    const PcKey* key = keyboard.repeating();
    const std::vector<uint8_t> bytes = keyboard.Repeat(now_ns);
    if (key != nullptr) Send(now_ns, *key, KeyMotion::kRepeat, bytes);
  }

  bool sent() const { return sent_; }
  void ClearSent() { sent_ = false; }

 private:
  RunDriver& driver_;
  RealTimeClock& clock_;
  KeyScript& script_;
  hardware::MachineTime catching_up_to_ = 0;
  bool sent_ = false;
};

}  // namespace kn::frontend
