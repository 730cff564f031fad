// The keys a headless run types: plain keys, one at each wait for a key,
// and keys due at a tick. Without a list, Space at every wait for a key that
// has no time limit.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "frontend/keys/key_list.h"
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

  // The machine time of the next key due at a tick; kNever when none is left.
  hardware::MachineTime next_timed() const;
  ScriptedKey TakeTimed();

 private:
  bool scripted_;
  std::deque<ScriptedKey> plain_;
  std::deque<ScriptedKey> timed_;  // by tick, in list order within a tick
  ScriptedKey default_key_;
};

}  // namespace kn::frontend
