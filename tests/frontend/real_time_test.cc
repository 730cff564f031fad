#include "frontend/real_time/real_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "firmware/bios_data_area.h"

namespace kn::frontend {
namespace {

using hardware::kPitHz;
using hardware::MachineTime;

constexpr int64_t kOrigin = 5'000'000'000;  // host ns
constexpr MachineTime kMachineOrigin = 1'000;

TEST(RealTimeTest, MachineClocksFollowElapsedNanoseconds) {
  RealTimeClock clock(kOrigin, kMachineOrigin);
  struct Case {
    int64_t elapsed_ns;
    MachineTime clocks;
  };
  const Case kCases[] = {
      {-1'000, 0},  // before the origin: the origin
      {0, 0},
      {1, 0},
      {838, 0},  // one clock is 838.1 ns
      {839, 1},
      {1'000'000, 1'193},
      {kNsPerSecond, kPitHz},
      {kNsPerSecond + 500'000'000, kPitHz + kPitHz / 2},
      {int64_t{86'400} * kNsPerSecond, MachineTime{86'400} * kPitHz},  // a day: no overflow
      {int64_t{3'650} * 86'400 * kNsPerSecond, MachineTime{3'650} * 86'400 * kPitHz},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(clock.MachineAt(kOrigin + c.elapsed_ns), kMachineOrigin + c.clocks)
        << c.elapsed_ns << " ns";
  }
}

TEST(RealTimeTest, HostTimeOfAMachineTimeIsTheFirstNanosecondItHasCome) {
  RealTimeClock clock(kOrigin, kMachineOrigin);
  for (MachineTime clocks :
       {MachineTime{0}, MachineTime{1}, MachineTime{2}, MachineTime{65'536},
        MachineTime{kPitHz - 1}, MachineTime{kPitHz}, MachineTime{1'234'567'891}}) {
    int64_t at = clock.HostAt(kMachineOrigin + clocks);
    EXPECT_GE(clock.MachineAt(at), kMachineOrigin + clocks) << clocks;
    if (clocks > 0) {
      EXPECT_LT(clock.MachineAt(at - 1), kMachineOrigin + clocks) << clocks;
    }
  }
  EXPECT_EQ(clock.HostAt(0), kOrigin);  // before the origin
  EXPECT_EQ(clock.HostAt(hardware::kNever), std::numeric_limits<int64_t>::max());
}

TEST(RealTimeTest, AdvanceNeverGoesBackNorRacesThroughAStall) {
  RealTimeClock clock(kOrigin, kMachineOrigin);
  // The machine already ahead of the wall: it stays where it is.
  EXPECT_EQ(clock.Advance(kOrigin + 1'000'000, kMachineOrigin + kPitHz), kMachineOrigin + kPitHz);
  // Half a second on: the wall's time.
  EXPECT_EQ(clock.Advance(kOrigin + kNsPerSecond / 2, kMachineOrigin), kMachineOrigin + kPitHz / 2);
  // Ten seconds with the host stopped: one second's catching up, then on
  // from there at the wall's pace.
  int64_t resumed = kOrigin + 10 * kNsPerSecond;
  MachineTime after_stall = clock.Advance(resumed, kMachineOrigin + kPitHz / 2);
  EXPECT_EQ(after_stall, kMachineOrigin + kPitHz / 2 + kPitHz);
  EXPECT_EQ(clock.Advance(resumed + kNsPerSecond, after_stall), after_stall + kPitHz);
}

TEST(RealTimeTest, ASleepThroughTicksCatchesUpWholeAndAPauseNotAtAll) {
  RealTimeClock clock(kOrigin, kMachineOrigin);
  // A minute asleep at a wait for a key: every tick of it falls due.
  const int64_t woken = kOrigin + 60 * kNsPerSecond;
  EXPECT_EQ(clock.CatchUp(woken, kMachineOrigin), kMachineOrigin + 60 * MachineTime{kPitHz});
  EXPECT_EQ(clock.CatchUp(kOrigin, kMachineOrigin + 5), kMachineOrigin + 5);  // never back
  // A pause of a minute: machine time goes on from where it stood.
  clock.Restart(woken, kMachineOrigin + 3);
  EXPECT_EQ(clock.MachineAt(woken + kNsPerSecond), kMachineOrigin + 3 + kPitHz);
}

TEST(RealTimeTest, TheTickCountStartsAtTheTimeOfDay) {
  struct Case {
    int64_t ms;
    uint32_t ticks;
  };
  const Case kCases[] = {
      {-5, 0},
      {0, 0},
      {54, 0},
      {55, 1},  // a tick is 54.925 ms
      {1'000, 18},
      {3'600'000, 65'543},         // one o'clock
      {43'200'000, 786'520},       // noon: half the day's count
      {kMsPerDay - 1, 1'573'039},  // the last tick before midnight
      {kMsPerDay, 1'573'039},
  };
  for (const Case& c : kCases) EXPECT_EQ(TicksAtTimeOfDay(c.ms), c.ticks) << c.ms << " ms";
  EXPECT_LT(TicksAtTimeOfDay(kMsPerDay + 100), firmware::kTicksPerDay);
}

}  // namespace
}  // namespace kn::frontend
