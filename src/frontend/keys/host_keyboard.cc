#include "frontend/keys/host_keyboard.h"

#include <algorithm>

namespace kn::frontend {
namespace {

bool IsChordModifier(const PcKey& key) {
  return key.role == KeyRole::kCtrl || key.role == KeyRole::kAlt;
}

}  // namespace

HeldModifiers HostKeyboard::held() const {
  HeldModifiers held = keyboard_.held();
  for (const HeldBack& modifier : held_back_) {
    (modifier.key->role == KeyRole::kCtrl ? held.ctrl : held.alt) = true;
  }
  return held;
}

void HostKeyboard::Flush(int64_t now_ns, bool with_chords, KeyOutcome& outcome) {
  std::vector<HeldBack> kept;
  for (const HeldBack& modifier : held_back_) {
    if (modifier.in_chord && !with_chords) {
      kept.push_back(modifier);
      continue;
    }
    outcome.sends.push_back(
        {modifier.key, KeyMotion::kDown, keyboard_.Press(*modifier.key, now_ns)});
  }
  held_back_ = std::move(kept);
}

KeyOutcome HostKeyboard::Press(const PcKey& key, int64_t now_ns) {
  KeyOutcome outcome;
  auto held_back = std::find_if(held_back_.begin(), held_back_.end(),
                                [&key](const HeldBack& m) { return m.key == &key; });
  if (held_back != held_back_.end() || chord_keys_.count(&key) != 0 || keyboard_.down(key)) {
    return outcome;
  }
  if (IsChordModifier(key)) {
    held_back_.push_back({&key, false});
    return outcome;
  }
  if (std::optional<HostAction> action = HostActionOf(key, held())) {
    for (HeldBack& modifier : held_back_) modifier.in_chord = true;
    chord_keys_.insert(&key);
    outcome.action = action;
    return outcome;
  }
  // Another key with the modifiers: they reach the program before it, even
  // one that made a chord before and is still held.
  Flush(now_ns, true, outcome);
  outcome.sends.push_back({&key, KeyMotion::kDown, keyboard_.Press(key, now_ns)});
  return outcome;
}

KeyOutcome HostKeyboard::Release(const PcKey& key, int64_t now_ns) {
  KeyOutcome outcome;
  if (chord_keys_.erase(&key) != 0) return outcome;
  auto held_back = std::find_if(held_back_.begin(), held_back_.end(),
                                [&key](const HeldBack& m) { return m.key == &key; });
  if (held_back != held_back_.end()) {
    if (held_back->in_chord) {
      held_back_.erase(held_back);
      return outcome;
    }
    // Up alone: it and the others held back go out as typed.
    Flush(now_ns, false, outcome);
  }
  outcome.sends.push_back({&key, KeyMotion::kUp, keyboard_.Release(key)});
  return outcome;
}

KeyOutcome HostKeyboard::ReleaseAll() {
  held_back_.clear();
  chord_keys_.clear();
  KeyOutcome outcome;
  for (const PcKey* key : keyboard_.keys_down()) {
    outcome.sends.push_back({key, KeyMotion::kUp, keyboard_.Release(*key)});
  }
  return outcome;
}

}  // namespace kn::frontend
