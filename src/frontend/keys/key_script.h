// The keys a run types from a key list (--keys), and in a window the keys
// the person types, the same way for every host: plain keys, one at the
// start of each wait for a key, `linger` after it (a reader's pause; a key
// still lingering when the next wait for a key starts waits out the linger
// again there), and keys due at a time. Each is typed at its time, or at
// once when the host comes to it later, in the order of their times, a
// plain key before one due at the same time. Without a list, Space at every
// wait for a key that has no time limit.
//
// A key list's keys that go down and come up by themselves are typed on a
// keyboard of the script's own, which knows the keys held down, so that
// each sends what it sent where it was recorded.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "frontend/keys/key_list.h"
#include "frontend/keys/pc_keyboard.h"
#include "hardware/clock.h"
#include "pc/host.h"

namespace kn::frontend {

// A key to type now, and the machine time to type it at.
struct KeyToType {
  ScriptedKey key;
  hardware::MachineTime at;
};

class KeyScript {
 public:
  // nullopt: the default keys.
  explicit KeyScript(std::optional<std::vector<ScriptedKey>> keys,
                     hardware::MachineTime linger = 0);

  bool scripted() const { return scripted_; }

  // A wait for a key starts: its plain key is taken off the list, due
  // `linger` from now (none when the list is used up, or by default for a
  // wait with a time limit), or the key still lingering is due again that
  // long from now. The key taken, if any.
  const ScriptedKey* StartKeyWait(const pc::WaitInfo& wait);

  // A key due at its time, after those due then already: a key a person
  // typed, with the bytes the host's keyboard gave it.
  void AddTimed(ScriptedKey key);

  // The machine time of the next key to type, plain or timed; kNever when
  // none is left.
  hardware::MachineTime next_due() const;
  // The key of next_due(), at that time or at `now`, whichever is later.
  KeyToType TakeNext(hardware::MachineTime now);

  // What typing `key` sends, and how: the bytes it was given, or a key
  // down that goes down again repeats, one up that comes up again sends
  // nothing.
  struct Typed {
    KeyMotion motion;
    std::vector<uint8_t> bytes;
  };
  Typed Type(const ScriptedKey& key);

 private:
  hardware::MachineTime next_timed() const;

  bool scripted_;
  hardware::MachineTime linger_;
  PcKeyboard keyboard_;  // the keys that went down by themselves
  std::deque<ScriptedKey> plain_;
  std::deque<ScriptedKey> timed_;  // by time, in list order within a time
  ScriptedKey default_key_;
  std::optional<KeyToType> lingering_;  // a plain key taken, not yet typed
};

}  // namespace kn::frontend
