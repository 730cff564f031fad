// The keys a headless run types: plain keys, one at each wait for a key,
// and keys due at a time. Without a list, Space at every wait for a key that
// has no time limit. A key list's keys that go down and come up by
// themselves are typed on a keyboard of the script's own, which knows the
// keys held down, so that each sends what it sent where it was recorded.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "frontend/keys/key_list.h"
#include "frontend/keys/pc_keyboard.h"
#include "hardware/clock.h"
#include "pc/host.h"

namespace kn::frontend {

class KeyScript {
 public:
  // nullopt: the default keys.
  explicit KeyScript(std::optional<std::vector<ScriptedKey>> keys);

  bool scripted() const { return scripted_; }
  // The key for a wait of this kind, taken off the list; none when the list
  // is used up, or by default for a wait with a time limit.
  std::optional<ScriptedKey> TakePlain(hardware::WaitKind kind);

  // The machine time of the next key due at a time; kNever when none is left.
  hardware::MachineTime next_timed() const;
  ScriptedKey TakeTimed();
  // A key due at its time, after those due then already: a key a person
  // typed, with the bytes the host's keyboard gave it.
  void AddTimed(ScriptedKey key);

  // What typing `key` sends, and how: the bytes it was given, or a key
  // down that goes down again repeats, one up that comes up again sends
  // nothing.
  struct Typed {
    KeyMotion motion;
    std::vector<uint8_t> bytes;
  };
  Typed Type(const ScriptedKey& key);

 private:
  bool scripted_;
  PcKeyboard keyboard_;  // the keys that went down by themselves
  std::deque<ScriptedKey> plain_;
  std::deque<ScriptedKey> timed_;  // by tick, in list order within a tick
  ScriptedKey default_key_;
};

}  // namespace kn::frontend
