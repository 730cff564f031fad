// The real-time hosts' keys to the machine: at the machine time of the
// host's clock, the key that went down heard by the recorders, and the
// script's keys once the host's clock reaches their time.
#include "frontend/real_time/key_sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/keys/key_list.h"
#include "frontend/keys/pc_keys.h"

namespace kn::frontend {
namespace {

using hardware::kClocksPerTick;
using hardware::MachineTime;

inline constexpr int64_t kHostOrigin = 7'000'000'000;
inline constexpr int64_t kMs = 1'000'000;

// The keys the recorders hear, as "name@time".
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
  KeySender keys_{driver_, clock_};
};

TEST_F(KeySenderTest, KeysGoAtTheMachineTimeOfTheHostsClock) {
  const PcKey& a = PcKeyNamed("A");
  keys_.Send(kHostOrigin + kMs, std::vector<uint8_t>{});  // no bytes, no key
  EXPECT_FALSE(keys_.sent());
  EXPECT_TRUE(driver_.machine().keyboard_controller().idle());

  keys_.Send(kHostOrigin + kMs, {0x1E}, &a);  // A's make code
  keys_.Send(kHostOrigin + 2 * kMs, {0x9E});  // and its break: no key goes down
  EXPECT_TRUE(keys_.sent());
  EXPECT_FALSE(driver_.machine().keyboard_controller().idle());
  EXPECT_EQ(heard_, (std::vector<std::string>{"A@1193"}));  // 1 ms of 1,193,180 Hz

  keys_.ClearSent();
  EXPECT_FALSE(keys_.sent());
}

TEST_F(KeySenderTest, TheScriptsKeysGoOnceTheHostsClockReachesThem) {
  KeyScript script(ParseKeyList("B,@2:C"));
  const MachineTime tick2 = 2 * kClocksPerTick;
  keys_.TypeDue(clock_.HostAt(tick2) - 1, script);
  EXPECT_TRUE(heard_.empty());
  EXPECT_FALSE(keys_.sent());

  // A wait for a key starts at tick 1: its plain key is due then.
  script.StartKeyWait({{hardware::WaitKind::kKey, true, kClocksPerTick, hardware::kNever}, false});
  keys_.TypeDue(clock_.HostAt(tick2), script);
  EXPECT_TRUE(keys_.sent());
  EXPECT_EQ(heard_, (std::vector<std::string>{"B@" + std::to_string(kClocksPerTick),
                                              "C@" + std::to_string(tick2)}));
  EXPECT_EQ(script.next_due(), hardware::kNever);
}

}  // namespace
}  // namespace kn::frontend
