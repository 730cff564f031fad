#include "frontend/real_time/key_sender.h"

#include <string>

namespace kn::frontend {

hardware::MachineTime KeySender::MachineAt(int64_t now_ns) {
  const hardware::MachineTime machine_now = driver_.machine().now();
  if (catching_up()) return clock_.CatchUp(now_ns, machine_now);
  return clock_.Advance(now_ns, machine_now);
}

void KeySender::Send(int64_t now_ns, const PcKey& key, KeyMotion motion,
                     const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  script_.AddTimed({std::string(key.name), &key, motion, bytes, MachineAt(now_ns)});
  sent_ = true;
}

void KeySender::Send(int64_t now_ns, const KeyOutcome& outcome) {
  for (const KeyOutcome::Bytes& send : outcome.sends) {
    Send(now_ns, *send.key, send.motion, send.bytes);
  }
}

}  // namespace kn::frontend
