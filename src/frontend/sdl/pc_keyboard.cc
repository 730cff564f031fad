#include "frontend/sdl/pc_keyboard.h"

namespace kn::frontend::sdl {

std::vector<uint8_t> PcKeyboard::Press(SDL_Scancode scancode, int64_t now_ns) {
  if (down(scancode)) return {};
  std::optional<KeyStrokes> strokes = StrokesOf(scancode, held());
  if (!strokes) return {};
  std::vector<uint8_t> bytes = strokes->press;
  // Pause makes and breaks at once; it never repeats.
  bool repeats = !strokes->release.empty();
  keys_.emplace(scancode, std::move(*strokes));
  if (repeats) {
    repeating_ = scancode;
    next_repeat_ns_ = now_ns + kTypematicDelayNs;
  } else {
    repeating_.reset();
  }
  return bytes;
}

std::vector<uint8_t> PcKeyboard::Release(SDL_Scancode scancode) {
  auto it = keys_.find(scancode);
  if (it == keys_.end()) return {};
  std::vector<uint8_t> bytes = std::move(it->second.release);
  keys_.erase(it);
  if (repeating_ == scancode) repeating_.reset();
  return bytes;
}

std::vector<uint8_t> PcKeyboard::ReleaseAll() {
  std::vector<uint8_t> bytes;
  while (!keys_.empty()) {
    std::vector<uint8_t> key = Release(keys_.begin()->first);
    bytes.insert(bytes.end(), key.begin(), key.end());
  }
  return bytes;
}

std::optional<int64_t> PcKeyboard::next_repeat_ns() const {
  if (!repeating_) return std::nullopt;
  return next_repeat_ns_;
}

std::vector<uint8_t> PcKeyboard::Repeat(int64_t now_ns) {
  if (!repeating_ || now_ns < next_repeat_ns_) return {};
  next_repeat_ns_ += kTypematicPeriodNs;
  if (next_repeat_ns_ <= now_ns) {
    next_repeat_ns_ = now_ns + kTypematicPeriodNs - (now_ns - next_repeat_ns_) % kTypematicPeriodNs;
  }
  return keys_.at(*repeating_).press;
}

HeldModifiers PcKeyboard::held() const {
  return {down(SDL_SCANCODE_LSHIFT), down(SDL_SCANCODE_RSHIFT),
          down(SDL_SCANCODE_LCTRL) || down(SDL_SCANCODE_RCTRL),
          down(SDL_SCANCODE_LALT) || down(SDL_SCANCODE_RALT)};
}

}  // namespace kn::frontend::sdl
