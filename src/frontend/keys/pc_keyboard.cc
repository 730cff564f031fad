#include "frontend/keys/pc_keyboard.h"

namespace kn::frontend {

std::vector<uint8_t> PcKeyboard::Press(const PcKey& key, int64_t now_ns) {
  if (down(key)) return {};
  KeyStrokes strokes = StrokesOf(key, held());
  std::vector<uint8_t> bytes = strokes.press;
  // Pause makes and breaks at once; it never repeats.
  bool repeats = !strokes.release.empty();
  keys_.emplace(&key, std::move(strokes));
  if (repeats) {
    repeating_ = &key;
    next_repeat_ns_ = now_ns + kTypematicDelayNs;
  } else {
    repeating_ = nullptr;
  }
  return bytes;
}

std::vector<uint8_t> PcKeyboard::Typematic(const PcKey& key) const {
  auto it = keys_.find(&key);
  if (it == keys_.end()) return {};
  return it->second.press;
}

std::vector<const PcKey*> PcKeyboard::keys_down() const {
  std::vector<const PcKey*> keys;
  for (const auto& [key, strokes] : keys_) keys.push_back(key);
  return keys;
}

std::vector<uint8_t> PcKeyboard::Release(const PcKey& key) {
  auto it = keys_.find(&key);
  if (it == keys_.end()) return {};
  std::vector<uint8_t> bytes = std::move(it->second.release);
  keys_.erase(it);
  if (repeating_ == &key) repeating_ = nullptr;
  return bytes;
}

std::vector<uint8_t> PcKeyboard::ReleaseAll() {
  std::vector<uint8_t> bytes;
  while (!keys_.empty()) {
    std::vector<uint8_t> key = Release(*keys_.begin()->first);
    bytes.insert(bytes.end(), key.begin(), key.end());
  }
  return bytes;
}

std::optional<int64_t> PcKeyboard::next_repeat_ns() const {
  if (repeating_ == nullptr) return std::nullopt;
  return next_repeat_ns_;
}

std::vector<uint8_t> PcKeyboard::Repeat(int64_t now_ns) {
  if (repeating_ == nullptr || now_ns < next_repeat_ns_) return {};
  next_repeat_ns_ += kTypematicPeriodNs;
  if (next_repeat_ns_ <= now_ns) {
    next_repeat_ns_ = now_ns + kTypematicPeriodNs - (now_ns - next_repeat_ns_) % kTypematicPeriodNs;
  }
  return keys_.at(repeating_).press;
}

HeldModifiers PcKeyboard::held() const {
  HeldModifiers held;
  for (const auto& [key, strokes] : keys_) {
    switch (key->role) {
      case KeyRole::kLeftShift:
        held.left_shift = true;
        break;
      case KeyRole::kRightShift:
        held.right_shift = true;
        break;
      case KeyRole::kCtrl:
        held.ctrl = true;
        break;
      case KeyRole::kAlt:
        held.alt = true;
        break;
      default:
        break;
    }
  }
  return held;
}

}  // namespace kn::frontend
