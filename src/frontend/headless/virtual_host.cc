#include "frontend/headless/virtual_host.h"

#include <algorithm>
#include <string>

#include "frontend/json_line.h"
#include "frontend/run/exit_codes.h"
#include "frontend/run/host_stop.h"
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
  if (key_wait_starts) TypeAtKeyWait(wait);

  bool first_look = IsFirstLook(wait);
  MachineTime target = first_look ? wait.now : machine.NextEventTime();
  while (next_due() != hardware::kNever && next_due() <= target) {
    TypeNextDue(wait.now);
    target = std::min(target, machine.NextEventTime());
  }
  if (first_look) return wait.now;

  const KeyWaitTracker& key_wait = driver_.key_wait();
  bool nothing_to_come = !key_wait.pressed_in_wait() && next_due() == hardware::kNever &&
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
void VirtualHost::Work(pc::Machine& machine) {
  for (MachineTime due = next_due(); due <= machine.now(); due = next_due()) TypeNextDue(due);
}

void VirtualHost::TypeAtKeyWait(const pc::WaitInfo& wait) {
  if (lingering_) {
    lingering_->at = wait.now + linger_;
    return;
  }
  std::optional<ScriptedKey> key = script_.TakePlain(wait.kind);
  if (!key) return;
  if (!script_.scripted() && ++unanswered_ > kMaxUnansweredDefaultKeys) {
    throw HostStop(kExitStopped, "the program keeps waiting for a key, " +
                                     std::to_string(kMaxUnansweredDefaultKeys) + " " + key->name +
                                     " keys did not end the wait" + At(wait.now));
  }
  lingering_ = Lingering{std::move(*key), wait.now + linger_};
}

MachineTime VirtualHost::next_due() const {
  return lingering_ ? std::min(lingering_->at, script_.next_timed()) : script_.next_timed();
}

void VirtualHost::TypeNextDue(MachineTime now) {
  if (lingering_ && lingering_->at <= script_.next_timed()) {
    Lingering plain = std::move(*lingering_);
    lingering_.reset();
    Type(plain.key, std::max(plain.at, now));
  } else {
    MachineTime at = std::max(script_.next_timed(), now);
    Type(script_.TakeTimed(), at);
  }
}

void VirtualHost::Type(const ScriptedKey& key, MachineTime at) {
  last_activity_ = std::max(last_activity_, at);
  KeyScript::Typed typed = script_.Type(key);
  driver_.SendKey(key.name, typed.motion, typed.bytes, at);
}

}  // namespace kn::frontend
