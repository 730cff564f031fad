#include "frontend/run/type_keys.h"

#include <algorithm>

namespace kn::frontend {
namespace {

using hardware::MachineTime;

// Types the script's next key, at `now` or later: the time it went at.
MachineTime TypeNext(RunDriver& driver, KeyScript& script, MachineTime now) {
  const KeyToType next = script.TakeNext(now);
  const KeyScript::Typed typed = script.Type(next.key);
  driver.SendKey(next.key.name, typed.motion, typed.bytes, next.at);
  return next.at;
}

}  // namespace

KeysTyped TypeKeysUntil(RunDriver& driver, KeyScript& script, MachineTime until) {
  pc::Machine& machine = driver.machine();
  KeysTyped typed{until};
  while (script.next_due() != hardware::kNever && script.next_due() <= typed.until) {
    typed.last = std::max(typed.last, TypeNext(driver, script, machine.now()));
    typed.until = std::min(typed.until, machine.NextEventTime());
  }
  return typed;
}

MachineTime TypeKeysReached(RunDriver& driver, KeyScript& script) {
  const pc::Machine& machine = driver.machine();
  MachineTime last = 0;
  for (MachineTime due = script.next_due(); due <= machine.now(); due = script.next_due()) {
    last = std::max(last, TypeNext(driver, script, due));
  }
  return last;
}

}  // namespace kn::frontend
