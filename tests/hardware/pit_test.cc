// Channel 0 of the timer in mode 3: when a count written while it counts
// takes effect, told by the IRQ0 times that follow.
#include "hardware/pit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hardware/ports.h"
#include "hardware/speaker.h"

namespace kn::hardware {
namespace {

constexpr MachineTime kBiosCount = 65536;

struct Channel0 {
  Speaker speaker;
  Pit pit{speaker};

  Channel0() { pit.Reset(0); }
  void Write(uint32_t count, MachineTime at) {
    pit.Out8(ports::kPitChannel0, static_cast<uint8_t>(count), at);
    pit.Out8(ports::kPitChannel0, static_cast<uint8_t>(count >> 8), at);
  }
  // The next `n` IRQ0 times from here on.
  std::vector<MachineTime> Irqs(int n) {
    std::vector<MachineTime> times;
    for (int i = 0; i < n; ++i) {
      times.push_back(pit.next_irq0());
      pit.OnIrq0(pit.next_irq0());
    }
    return times;
  }
};

struct ReloadCase {
  std::string name;
  // Counts written, each at its moment, from the BIOS's count running since 0.
  std::vector<std::pair<uint32_t, MachineTime>> writes;
  std::vector<MachineTime> irqs;  // the IRQ0 times that follow
};

class Mode3ReloadTest : public testing::TestWithParam<ReloadCase> {};

TEST_P(Mode3ReloadTest, NewCountTakesEffectAtTheEndOfTheHalfCycle) {
  Channel0 channel;
  for (auto [count, at] : GetParam().writes) {
    // Run the interrupts that come before the write.
    while (channel.pit.next_irq0() <= at) channel.pit.OnIrq0(channel.pit.next_irq0());
    channel.Write(count, at);
  }
  EXPECT_EQ(channel.Irqs(static_cast<int>(GetParam().irqs.size())), GetParam().irqs);
}

// The BIOS's count of 65,536 is high from 0 to 32,768 and low to 65,536.
INSTANTIATE_TEST_SUITE_P(
    Writes, Mode3ReloadTest,
    testing::Values(
        // In the high half: loaded at the fall, whose low half is the new count's.
        ReloadCase{"AtTheCountsStart", {{2048, 0}}, {32768 + 1024, 32768 + 3072, 32768 + 5120}},
        ReloadCase{"LateInTheHighHalf", {{2048, 32767}}, {33792, 35840}},
        // At the fall or later: the whole count runs out first.
        ReloadCase{"AtTheFall", {{2048, 32768}}, {65536, 67584, 69632}},
        ReloadCase{"LastClockOfTheCount", {{2048, 65535}}, {65536, 67584}},
        // Right after an IRQ0 the next count has begun: its high half.
        ReloadCase{"AtAnIrq", {{2048, kBiosCount}}, {98304 + 1024, 98304 + 3072}},
        // An odd count is low one clock shorter than it is high.
        ReloadCase{"OddCount", {{2047, 0}}, {32768 + 1023, 32768 + 1023 + 2047}},
        // A second write in the same high half replaces the first.
        ReloadCase{"TwoWritesInOneHalf", {{2048, 100}, {4096, 200}}, {32768 + 2048, 32768 + 6144}},
        // Back to the BIOS's count from the fast one: in the fast count's
        // high half, its low half is already 32,768 long; in its low half
        // the fast count ends first.
        ReloadCase{"BackToTheBiosCountEarly",
                   {{2048, 0}, {0, 33792 + 100}},
                   {33792 + 1024 + 32768, 33792 + 1024 + 32768 + kBiosCount}},
        ReloadCase{"BackToTheBiosCountLate",
                   {{2048, 0}, {0, 33792 + 1024}},
                   {33792 + 2048, 33792 + 2048 + kBiosCount}}),
    [](const auto& test) { return test.param.name; });

TEST(Mode3ReloadTest, OtherModesWaitForTheEndOfTheCount) {
  Channel0 channel;
  channel.pit.Out8(ports::kPitControl, 0x34, 0);  // channel 0, low then high, mode 2
  channel.Write(0, 0);
  channel.Write(2048, 100);
  EXPECT_EQ(channel.Irqs(3), (std::vector<MachineTime>{65536, 65536 + 2048, 65536 + 4096}));
}

}  // namespace
}  // namespace kn::hardware
