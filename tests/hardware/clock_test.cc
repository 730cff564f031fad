// The machine's clock: processor cycles of the reference PC turned into
// timer clocks exactly, at any speed, and waits that jump it.
#include "hardware/clock.h"

#include <gtest/gtest.h>

#include <string>

namespace kn::hardware {
namespace {

constexpr Cycles kSecondOfCycles = kReferenceCpuHz;

struct SpeedCase {
  std::string name;
  Speed speed;
  Cycles cycles;
  MachineTime clocks;
};

class ClockSpeedTest : public testing::TestWithParam<SpeedCase> {};

TEST_P(ClockSpeedTest, WorkTakesItsTimeAtTheSpeed) {
  const SpeedCase& c = GetParam();
  Clock whole(c.speed);
  whole.Spend(c.cycles);
  EXPECT_EQ(whole.now(), c.clocks);
  // In small pieces the remainder is carried: the same time, exactly.
  Clock pieces(c.speed);
  for (Cycles spent = 0; spent < c.cycles; spent += 7)
    pieces.Spend(std::min<Cycles>(7, c.cycles - spent));
  EXPECT_EQ(pieces.now(), c.clocks);
  pieces.Settle();
  EXPECT_EQ(pieces.now(), c.clocks);
  // The cost itself, in the reference PC's cycles, whatever the speed.
  EXPECT_EQ(whole.spent(), c.cycles);
  EXPECT_EQ(pieces.spent(), c.cycles);
  pieces.JumpTo(pieces.now() + 1'000);
  EXPECT_EQ(pieces.spent(), c.cycles) << "a wait costs no work";
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, ClockSpeedTest,
    testing::Values(SpeedCase{"ASecond", Speed::Reference(), kSecondOfCycles, kPitHz},
                    SpeedCase{"ATick", Speed::Reference(), 1'373'137, 65'535},  // 65,535.99 clocks
                    SpeedCase{"JustATick", Speed::Reference(), 1'373'138, 65'536},
                    SpeedCase{"TwiceAsFast", Speed{2, 1}, kSecondOfCycles, kPitHz / 2},
                    SpeedCase{"HalfAsFast", Speed{1, 2}, kSecondOfCycles, 2 * kPitHz},
                    SpeedCase{"OnePointTwoFive", Speed{125, 100}, 5 * kSecondOfCycles, 4 * kPitHz},
                    SpeedCase{"AThousandthOfTheSpeed", Speed{1, 1000}, kSecondOfCycles / 1000,
                              kPitHz},
                    SpeedCase{"Instant", Speed::Instant(), 100 * kSecondOfCycles, 0}),
    [](const auto& test) { return test.param.name; });

TEST(ClockTest, WaitsJumpTheClockAndDropTheFraction) {
  Clock clock;
  clock.Spend(30);  // 1.43 timer clocks
  EXPECT_EQ(clock.now(), 1u);
  clock.JumpTo(1000);
  EXPECT_EQ(clock.now(), 1000u);
  clock.Spend(20);  // 0.95: the fraction of before is gone
  EXPECT_EQ(clock.now(), 1000u);
  clock.JumpTo(500);  // never back
  EXPECT_EQ(clock.now(), 1000u);
  clock.Spend(2);  // the fraction of a jump that was no jump stays
  EXPECT_EQ(clock.now(), 1001u);
}

TEST(ClockTest, LongWorkStaysExact) {
  Clock clock{Speed{1, 1000}};  // the slowest: most timer clocks per cycle
  for (int i = 0; i < 100; ++i) clock.Spend(kSecondOfCycles);
  EXPECT_EQ(clock.now(), MachineTime{100'000} * kPitHz);
}

}  // namespace
}  // namespace kn::hardware
