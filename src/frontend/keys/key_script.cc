#include "frontend/keys/key_script.h"

#include <algorithm>

namespace kn::frontend {
namespace {

inline constexpr const char* kDefaultKey = "Space";

hardware::MachineTime TickTime(uint64_t tick) {
  if (tick > hardware::kNever / hardware::kClocksPerTick) return hardware::kNever - 1;
  return tick * hardware::kClocksPerTick;
}

}  // namespace

KeyScript::KeyScript(std::optional<std::vector<ScriptedKey>> keys)
    : scripted_(keys.has_value()), default_key_(ParseKeyList(kDefaultKey).front()) {
  if (!keys) return;
  for (ScriptedKey& key : *keys) {
    (key.at_tick ? timed_ : plain_).push_back(std::move(key));
  }
  std::stable_sort(timed_.begin(), timed_.end(), [](const ScriptedKey& a, const ScriptedKey& b) {
    return *a.at_tick < *b.at_tick;
  });
}

std::optional<ScriptedKey> KeyScript::TakePlain(hardware::WaitKind kind) {
  if (!scripted_) {
    if (kind == hardware::WaitKind::kTimedKey) return std::nullopt;
    return default_key_;
  }
  if (plain_.empty()) return std::nullopt;
  ScriptedKey key = std::move(plain_.front());
  plain_.pop_front();
  return key;
}

hardware::MachineTime KeyScript::next_timed() const {
  return timed_.empty() ? hardware::kNever : TickTime(*timed_.front().at_tick);
}

ScriptedKey KeyScript::TakeTimed() {
  ScriptedKey key = std::move(timed_.front());
  timed_.pop_front();
  return key;
}

}  // namespace kn::frontend
