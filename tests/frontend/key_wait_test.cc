// The key-wait rule: sequences of the program's idles, as the machine
// describes them, and where in each a wait for a key starts.
#include "frontend/run/key_wait.h"

#include <gtest/gtest.h>

#include <vector>

namespace kn::frontend {
namespace {

using hardware::WaitKind;

// One idle: how the program waits, what happened since the previous idle,
// what the host does in it, and whether a wait for a key must start there.
struct Idle {
  WaitKind kind;
  bool new_wait;  // the program did something since the previous idle
  bool starts;
  bool took_key = false;      // the program took a key since the previous idle
  bool press = false;         // a key goes down at this idle, after the rule
  bool keys_pending = false;  // bytes of a key pressed earlier have not arrived yet
};

struct Sequence {
  const char* what;
  std::vector<Idle> idles;
};

constexpr bool kNew = true;
constexpr bool kSame = false;
constexpr bool kStarts = true;
constexpr bool kNo = false;

const Sequence kSequences[] = {
    {"a key wait starts at its first idle and lasts",
     {{WaitKind::kKey, kNew, kStarts}, {WaitKind::kKey, kSame, kNo}, {WaitKind::kKey, kSame, kNo}}},
    {"so does a wait for a key or the time", {{WaitKind::kTimedKey, kNew, kStarts}}},
    {"a wait for time is none", {{WaitKind::kTime, kNew, kNo}, {WaitKind::kTime, kSame, kNo}}},
    {"a poll looks first, and waits from its second look on",
     {{WaitKind::kKeyPoll, kNew, kNo},
      {WaitKind::kKeyPoll, kSame, kStarts},
      {WaitKind::kKeyPoll, kSame, kNo}}},
    {"a loop emptying the buffer only looks",
     {{WaitKind::kKeyPoll, kNew, kNo},
      {WaitKind::kKeyPoll, kSame, kNo, /*took_key=*/true},
      {WaitKind::kKeyPoll, kSame, kNo, /*took_key=*/true},
      {WaitKind::kKeyPoll, kSame, kStarts}}},
    {"doing something ends a wait; the next wait is a new one",
     {{WaitKind::kKey, kNew, kStarts},
      {WaitKind::kKey, kNew, kStarts},
      {WaitKind::kKeyPoll, kNew, kNo},
      {WaitKind::kKeyPoll, kSame, kStarts},
      {WaitKind::kKeyPoll, kNew, kNo},
      {WaitKind::kTime, kNew, kNo},
      {WaitKind::kKeyPoll, kNew, kNo},
      {WaitKind::kKeyPoll, kSame, kStarts}}},
    {"still waiting once the key pressed in the wait has arrived: a new wait",
     {{WaitKind::kKey, kNew, kStarts, false, /*press=*/true},
      {WaitKind::kKey, kSame, kStarts, false, /*press=*/true},
      {WaitKind::kKey, kSame, kStarts},
      {WaitKind::kKey, kSame, kNo}}},
    {"not before the key's bytes have all arrived",
     {{WaitKind::kKey, kNew, kStarts, false, /*press=*/true},
      {WaitKind::kKey, kSame, kNo, false, false, /*keys_pending=*/true},
      {WaitKind::kKey, kSame, kStarts}}},
    {"a polling program that took the key pressed in its wait looks again first",
     {{WaitKind::kKeyPoll, kNew, kNo},
      {WaitKind::kKeyPoll, kSame, kStarts, false, /*press=*/true},
      {WaitKind::kKeyPoll, kSame, kNo, /*took_key=*/true},
      {WaitKind::kKeyPoll, kSame, kStarts}}},
};

TEST(KeyWaitTrackerTest, WaitsForAKeyStartWhereTheProgramWaitsForOne) {
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.what);
    KeyWaitTracker tracker;
    for (size_t i = 0; i < sequence.idles.size(); ++i) {
      const Idle& idle = sequence.idles[i];
      pc::WaitInfo wait{{idle.kind, idle.new_wait, 0, hardware::kNever}, idle.took_key};
      EXPECT_EQ(tracker.Idle(wait, !idle.keys_pending), idle.starts) << "idle " << i + 1;
      if (idle.press) tracker.KeyPressed();
    }
  }
}

TEST(KeyWaitTrackerTest, SaysWhetherAKeyWentDownInTheWait) {
  KeyWaitTracker tracker;
  EXPECT_FALSE(tracker.in_key_wait());
  tracker.Idle({{WaitKind::kKey, kNew, 0, hardware::kNever}, false}, true);
  EXPECT_TRUE(tracker.in_key_wait());
  EXPECT_FALSE(tracker.pressed_in_wait());
  tracker.KeyPressed();
  EXPECT_TRUE(tracker.pressed_in_wait());
  tracker.Idle({{WaitKind::kTime, kNew, 0, hardware::kNever}, false}, true);
  EXPECT_FALSE(tracker.in_key_wait());
  EXPECT_FALSE(tracker.pressed_in_wait());
}

}  // namespace
}  // namespace kn::frontend
