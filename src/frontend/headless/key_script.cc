#include "frontend/headless/key_script.h"

#include <algorithm>

namespace kn::frontend {
namespace {

inline constexpr const char* kDefaultKey = "Space";

}  // namespace

KeyScript::KeyScript(std::optional<std::vector<ScriptedKey>> keys)
    : scripted_(keys.has_value()), default_key_(ParseKeyList(kDefaultKey).front()) {
  if (!keys) return;
  for (ScriptedKey& key : *keys) {
    (key.at ? timed_ : plain_).push_back(std::move(key));
  }
  std::stable_sort(timed_.begin(), timed_.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return *a.at < *b.at; });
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
  return timed_.empty() ? hardware::kNever : *timed_.front().at;
}

ScriptedKey KeyScript::TakeTimed() {
  ScriptedKey key = std::move(timed_.front());
  timed_.pop_front();
  return key;
}

void KeyScript::AddTimed(ScriptedKey key) {
  auto after =
      std::upper_bound(timed_.begin(), timed_.end(), *key.at,
                       [](hardware::MachineTime at, const ScriptedKey& k) { return at < *k.at; });
  timed_.insert(after, std::move(key));
}

KeyScript::Typed KeyScript::Type(const ScriptedKey& key) {
  if (!key.bytes.empty()) return {key.motion, key.bytes};
  switch (key.motion) {
    case KeyMotion::kDown:
      if (keyboard_.down(*key.key)) return {KeyMotion::kRepeat, keyboard_.Typematic(*key.key)};
      return {KeyMotion::kDown, keyboard_.Press(*key.key, 0)};
    case KeyMotion::kUp:
      return {KeyMotion::kUp, keyboard_.Release(*key.key)};
    default:
      return {key.motion, key.bytes};
  }
}

}  // namespace kn::frontend
