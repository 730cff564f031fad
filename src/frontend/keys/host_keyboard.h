// The PC keyboard with the host's own chords (Alt+Enter, Ctrl+F5, ...) kept
// from the program, in every phase of the run. A Ctrl or Alt going down is
// held back until the next key shows whether it starts a host chord: if it
// does, neither key reaches the program, nor their releases; if not, or when
// the modifier comes up alone, its make code goes out first, in order, so
// that the program sees every other key as typed (a lone Ctrl still ends a
// wait for any key).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "frontend/keys/host_keys.h"
#include "frontend/keys/key_motion.h"
#include "frontend/keys/pc_keyboard.h"
#include "frontend/keys/pc_keys.h"

namespace kn::frontend {

// What a key event gives: bytes for the program, in order, each with its
// key and whether it went down or came up, and the host's action, if any.
struct KeyOutcome {
  struct Bytes {
    const PcKey* key;
    KeyMotion motion;  // kDown or kUp
    std::vector<uint8_t> bytes;
  };
  std::vector<Bytes> sends;
  std::optional<HostAction> action;
};

class HostKeyboard {
 public:
  KeyOutcome Press(const PcKey& key, int64_t now_ns);
  KeyOutcome Release(const PcKey& key, int64_t now_ns);
  // Every key comes up (the window lost the keyboard); a modifier held back
  // was never seen by the program and stays unseen.
  KeyOutcome ReleaseAll();

  std::optional<int64_t> next_repeat_ns() const { return keyboard_.next_repeat_ns(); }
  std::vector<uint8_t> Repeat(int64_t now_ns) { return keyboard_.Repeat(now_ns); }
  // The key that repeats next; null while none does.
  const PcKey* repeating() const { return keyboard_.repeating(); }

 private:
  struct HeldBack {
    const PcKey* key;
    bool in_chord;  // a host chord was made with it: it never reaches the program
  };
  HeldModifiers held() const;
  // Sends the modifiers held back, in the order they went down; those that
  // made a chord only `with_chords`.
  void Flush(int64_t now_ns, bool with_chords, KeyOutcome& outcome);

  PcKeyboard keyboard_;
  std::vector<HeldBack> held_back_;
  std::set<const PcKey*> chord_keys_;  // down as a host chord's key
};

}  // namespace kn::frontend
