// The real-time hosts' keys: due in the script at the machine time of the
// host's clock (the clock as it is while the machine catches up with a
// sleep's ticks), then typed as a headless run types them.
#include "frontend/real_time/key_sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/keys/pc_keyboard.h"
#include "frontend/keys/pc_keys.h"
#include "frontend/run/type_keys.h"

namespace kn::frontend {
namespace {

using hardware::kPitHz;
using hardware::MachineTime;

inline constexpr int64_t kHostOrigin = 7'000'000'000;
inline constexpr int64_t kMs = 1'000'000;

// The keys going down that the recorders hear, as "name@time".
class KeyRecorder : public RunListener {
 public:
  explicit KeyRecorder(std::vector<std::string>& heard) : heard_(heard) {}
  void OnKey(const pc::Machine& /*machine*/, std::string_view name, MachineTime at) override {
    heard_.push_back(std::string(name) + "@" + std::to_string(at));
  }

 private:
  std::vector<std::string>& heard_;
};

class KeySenderTest : public ::testing::Test {
 protected:
  KeySenderTest() : driver_(RunSettings{}, Recorders()), clock_(kHostOrigin, 0) {}

  std::unique_ptr<RunListeners> Recorders() {
    auto recorders = std::make_unique<RunListeners>();
    recorders->Add(std::make_unique<KeyRecorder>(heard_));
    return recorders;
  }

  std::vector<std::string> heard_;
  RunDriver driver_;
  RealTimeClock clock_;
  KeyScript script_{std::vector<ScriptedKey>{}};
  KeySender keys_{driver_, clock_, script_};
};

TEST_F(KeySenderTest, AKeyIsDueAtTheMachineTimeOfTheHostsClockAndEndsTheWaitThere) {
  const PcKey& a = PcKeyNamed("A");
  keys_.Send(kHostOrigin + kMs, a, KeyMotion::kDown, {});  // no bytes, no key
  EXPECT_FALSE(keys_.sent());
  EXPECT_EQ(script_.next_due(), hardware::kNever);

  keys_.Send(kHostOrigin + kMs, a, KeyMotion::kDown, {0x1E});  // 1 ms of 1,193,180 Hz
  EXPECT_TRUE(keys_.sent());
  EXPECT_EQ(script_.next_due(), 1'193u);
  EXPECT_TRUE(heard_.empty()) << "due, not yet typed";

  // A wait that would run to 5,000 stops where the key arrives.
  EXPECT_EQ(TypeKeysUntil(driver_, script_, 5'000).until, 1'193u);
  EXPECT_EQ(heard_, (std::vector<std::string>{"A@1193"}));
  keys_.ClearSent();
  EXPECT_FALSE(keys_.sent());
}

TEST_F(KeySenderTest, WhileCatchingUpWithASleepTheClockIsTakenAsItIs) {
  const int64_t later = kHostOrigin + 3'000 * kMs;
  KeySender catching_up(driver_, clock_, script_);
  catching_up.CatchUpTo(hardware::kNever);
  EXPECT_TRUE(catching_up.catching_up());
  EXPECT_EQ(catching_up.MachineAt(later), MachineTime{kPitHz} * 3);
  // Otherwise a host that stood still for 3 s goes on from a second on.
  EXPECT_FALSE(keys_.catching_up());
  EXPECT_EQ(keys_.MachineAt(later), MachineTime{kPitHz});
}

TEST_F(KeySenderTest, TheKeyboardsRepeatGoesInAsARepeat) {
  PcKeyboard keyboard;
  const PcKey& a = PcKeyNamed("A");
  keys_.Send(kHostOrigin, a, KeyMotion::kDown, keyboard.Press(a, kHostOrigin));
  keys_.Repeat(kHostOrigin + kTypematicDelayNs / 2, keyboard);  // not yet
  keys_.Repeat(kHostOrigin + kTypematicDelayNs, keyboard);
  EXPECT_EQ(script_.TakeNext(0).key.motion, KeyMotion::kDown);
  const KeyToType repeat = script_.TakeNext(0);
  EXPECT_EQ(repeat.key.motion, KeyMotion::kRepeat);
  EXPECT_EQ(repeat.at, MachineTime{kPitHz} / 2);  // half a second
  EXPECT_EQ(script_.next_due(), hardware::kNever);
}

}  // namespace
}  // namespace kn::frontend
