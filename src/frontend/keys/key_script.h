// The keys a run types from a key list (--keys), the same way for every
// host: plain keys, one at the start of each wait for a key, `linger`
// after it (a reader's pause; a key still lingering when the next wait for
// a key starts waits out the linger again there), and keys due at a tick.
// Each is typed at its time, or at once when the host comes to it later,
// in the order of their times, a plain key before one due at the same
// time. Without a list, Space at every wait for a key that has no time
// limit.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "frontend/keys/key_list.h"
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

  // The machine time of the next key to type, plain or timed; kNever when
  // none is left.
  hardware::MachineTime next_due() const;
  // The key of next_due(), at that time or at `now`, whichever is later.
  KeyToType TakeNext(hardware::MachineTime now);

 private:
  hardware::MachineTime next_timed() const;

  bool scripted_;
  hardware::MachineTime linger_;
  std::deque<ScriptedKey> plain_;
  std::deque<ScriptedKey> timed_;  // by tick, in list order within a tick
  ScriptedKey default_key_;
  std::optional<KeyToType> lingering_;  // a plain key taken, not yet typed
};

}  // namespace kn::frontend
