// The keys of a real-time host (the window, the web page) to the machine:
// each at the machine time of the host's clock when it is sent, the one
// that went down logged by its name; and the keys the script types, at
// their own times. A key sent is an interrupt due now, so the host stops
// sleeping once one has gone (sent()).
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/keys/host_keyboard.h"
#include "frontend/keys/key_script.h"
#include "frontend/keys/pc_keys.h"
#include "frontend/real_time/real_time.h"
#include "frontend/run/run_driver.h"

namespace kn::frontend {

class KeySender {
 public:
  KeySender(RunDriver& driver, RealTimeClock& clock) : driver_(driver), clock_(clock) {}

  // `bytes` at host time `now_ns`; `pressed`: the key that went down, null
  // for a release or a repeat. Nothing for no bytes.
  void Send(int64_t now_ns, const std::vector<uint8_t>& bytes, const PcKey* pressed = nullptr);
  // The bytes of a key event, in order.
  void Send(int64_t now_ns, const KeyOutcome& outcome);
  // The script's keys due by host time `now_ns`.
  void TypeDue(int64_t now_ns, KeyScript& script);

  bool sent() const { return sent_; }
  void ClearSent() { sent_ = false; }

 private:
  RunDriver& driver_;
  RealTimeClock& clock_;
  bool sent_ = false;
};

}  // namespace kn::frontend
