#include "frontend/real_time/key_sender.h"

namespace kn::frontend {

void KeySender::Send(int64_t now_ns, const std::vector<uint8_t>& bytes, const PcKey* pressed) {
  if (bytes.empty()) return;
  const hardware::MachineTime at = clock_.Advance(now_ns, driver_.machine().now());
  if (pressed != nullptr) {
    driver_.PressKey(pressed->name, bytes, at);
  } else {
    driver_.SendBytes(bytes, at);
  }
  sent_ = true;
}

void KeySender::Send(int64_t now_ns, const KeyOutcome& outcome) {
  for (const KeyOutcome::Bytes& send : outcome.sends) Send(now_ns, send.bytes, send.pressed);
}

void KeySender::TypeDue(int64_t now_ns, KeyScript& script) {
  while (clock_.HostAt(script.next_due()) <= now_ns) {
    const KeyToType next = script.TakeNext(driver_.machine().now());
    driver_.PressKey(next.key.name, next.key.bytes, next.at);
    sent_ = true;
  }
}

}  // namespace kn::frontend
