#include "frontend/headless/virtual_host.h"

#include <algorithm>
#include <string>

#include "frontend/record/json_line.h"
#include "frontend/run/exit_codes.h"
#include "frontend/run/host_stop.h"
#include "frontend/run/type_keys.h"
#include "pc/machine.h"

namespace kn::frontend {
namespace {

using hardware::MachineTime;
using hardware::WaitKind;

std::string At(MachineTime time) {
  return " (at tick " + FormatTicks(time) + ")";
}

}  // namespace

MachineTime VirtualHost::Idle(pc::Machine& machine, const pc::WaitInfo& wait,
                              bool key_wait_starts) {
  if (wait.new_wait) {
    unanswered_ = 0;
    last_activity_ = wait.now;
  }
  if (key_wait_starts) StartKeyWait(wait);

  bool first_look = IsFirstLook(wait);
  const KeysTyped typed =
      TypeKeysUntil(driver_, script_, first_look ? wait.now : machine.NextEventTime());
  last_activity_ = std::max(last_activity_, typed.last);
  const MachineTime target = typed.until;
  if (first_look) return wait.now;

  const KeyWaitTracker& key_wait = driver_.key_wait();
  bool nothing_to_come = !key_wait.pressed_in_wait() && script_.next_due() == hardware::kNever &&
                         machine.keyboard_controller().idle();
  if (key_wait.in_key_wait() && wait.kind != WaitKind::kTimedKey && nothing_to_come) {
    throw HostStop(kExitStopped,
                   "the key list is used up and the program waits for a key" + At(wait.now));
  }
  if (target == hardware::kNever) {
    throw HostStop(kExitStopped,
                   "the program waits for an event that can never come" + At(wait.now));
  }
  if (target > last_activity_ && target - last_activity_ > kMaxQuietClocks) {
    throw HostStop(kExitStopped,
                   "the program has done nothing for a day of machine time" + At(wait.now));
  }
  return target;
}

// Each at its own time, in the order of their times.
void VirtualHost::Work(pc::Machine& /*machine*/) {
  last_activity_ = std::max(last_activity_, TypeKeysReached(driver_, script_));
}

void VirtualHost::StartKeyWait(const pc::WaitInfo& wait) {
  const ScriptedKey* key = script_.StartKeyWait(wait);
  if (key != nullptr && !script_.scripted() && ++unanswered_ > kMaxUnansweredDefaultKeys) {
    throw HostStop(kExitStopped, "the program keeps waiting for a key, " +
                                     std::to_string(kMaxUnansweredDefaultKeys) + " " + key->name +
                                     " keys did not end the wait" + At(wait.now));
  }
}

}  // namespace kn::frontend
