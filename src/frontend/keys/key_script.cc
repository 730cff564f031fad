#include "frontend/keys/key_script.h"

#include <algorithm>

namespace kn::frontend {
namespace {

using hardware::MachineTime;

inline constexpr const char* kDefaultKey = "Space";

}  // namespace

KeyScript::KeyScript(std::optional<std::vector<ScriptedKey>> keys, MachineTime linger)
    : scripted_(keys.has_value()),
      linger_(linger),
      default_key_(ParseKeyList(kDefaultKey).front()) {
  if (!keys) return;
  for (ScriptedKey& key : *keys) {
    (key.at ? timed_ : plain_).push_back(std::move(key));
  }
  std::stable_sort(timed_.begin(), timed_.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return *a.at < *b.at; });
}

const ScriptedKey* KeyScript::StartKeyWait(const pc::WaitInfo& wait) {
  const MachineTime due = wait.now + linger_;
  if (lingering_) {
    lingering_->at = due;
    return nullptr;
  }
  if (!scripted_) {
    if (wait.kind == hardware::WaitKind::kTimedKey) return nullptr;
    lingering_ = KeyToType{default_key_, due};
  } else {
    if (plain_.empty()) return nullptr;
    lingering_ = KeyToType{std::move(plain_.front()), due};
    plain_.pop_front();
  }
  return &lingering_->key;
}

void KeyScript::AddTimed(ScriptedKey key) {
  auto after = std::upper_bound(timed_.begin(), timed_.end(), *key.at,
                                [](MachineTime at, const ScriptedKey& k) { return at < *k.at; });
  timed_.insert(after, std::move(key));
}

MachineTime KeyScript::next_timed() const {
  return timed_.empty() ? hardware::kNever : *timed_.front().at;
}

MachineTime KeyScript::next_due() const {
  return lingering_ ? std::min(lingering_->at, next_timed()) : next_timed();
}

KeyToType KeyScript::TakeNext(MachineTime now) {
  if (lingering_ && lingering_->at <= next_timed()) {
    KeyToType plain = std::move(*lingering_);
    lingering_.reset();
    plain.at = std::max(plain.at, now);
    return plain;
  }
  KeyToType timed{std::move(timed_.front()), std::max(next_timed(), now)};
  timed_.pop_front();
  return timed;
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
