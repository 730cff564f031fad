// The BIOS tick count and the timer behind it: channel 0 and IRQ0, the
// hooks on INT 08h and INT 1Ch, and channel 2 with port 61h for the speaker.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "firmware/bios_data_area.h"
#include "firmware/bios_timer.h"
#include "hardware/ports.h"
#include "pc/machine.h"

namespace kn::firmware {
namespace {

using hardware::FarPtr;
using hardware::kClocksPerTick;
using hardware::kNever;
using hardware::kPitHz;
using hardware::Linear;
using hardware::MachineTime;
using hardware::SpeakerState;
namespace ports = hardware::ports;
using pc::Machine;
using pc::MachineConfig;

// The tests write this count to the timer as two bytes, 0x00 and then 0x08. It has to divide
// 65,536 without remainder, or handing on every kFastPerTick-th interrupt would drift away from
// the BIOS rate.
inline constexpr uint16_t kFastCount = 2048;
inline constexpr int kFastPerTick = kClocksPerTick / kFastCount;  // 32

// Reads the count from the BIOS data area, where programs find it, and not from the timer object,
// so a test can hold the two against each other.
uint32_t Ticks(Machine& machine) {
  return machine.bda().Get(bda::kTickCount);
}

TEST(TimerTest, TickCountAdvancesOncePer65536Clocks) {
  const struct {
    MachineTime time;
    uint32_t ticks;
  } kCases[] = {
      {0, 0},
      {kClocksPerTick - 1, 0},
      {kClocksPerTick, 1},
      {2 * kClocksPerTick - 1, 1},
      {2 * kClocksPerTick, 2},
      {kPitHz, 18},  // 18.2 a second
      {10 * kPitHz, 182},
      {3600ull * kPitHz, 65'543},  // an hour: the low word has carried
  };
  // One machine runs through all the cases, so their times must ascend. The pairs one clock before
  // a tick and right on it show that RunUntil includes its end time.
  Machine machine;
  for (const auto& c : kCases) {
    machine.RunUntil(c.time);
    EXPECT_EQ(Ticks(machine), c.ticks) << "at " << c.time;
    EXPECT_EQ(machine.now(), c.time);
  }
  // The two counters agree here only because the machine started at tick 0 and passed no midnight.
  EXPECT_EQ(machine.timer().ticks(), 65'543u);
  EXPECT_EQ(machine.timer().ticks_since_power_on(), 65'543u);
}

TEST(TimerTest, StartTickSetsTheCountAtPowerOn) {
  const struct {
    uint32_t start;
    uint32_t stored;
  } kCases[] = {{0, 0},
                {1000, 1000},
                {0xFFFF, 0xFFFF},
                {kTicksPerDay - 1, kTicksPerDay - 1},
                {kTicksPerDay + 5, 5}};
  // The start tick is taken modulo kTicksPerDay: kTicksPerDay + 5 is stored as 5. The expected
  // count after one tick wraps the same way, which the case kTicksPerDay - 1 needs, as it goes to
  // 0.
  for (const auto& c : kCases) {
    Machine machine(MachineConfig{.start_tick = c.start});
    EXPECT_EQ(Ticks(machine), c.stored) << c.start;
    machine.RunUntil(kClocksPerTick);
    EXPECT_EQ(Ticks(machine), (c.stored + 1) % kTicksPerDay) << c.start;
  }
}

TEST(TimerTest, CountCarriesIntoTheHighWordInOneStep) {
  Machine machine(MachineConfig{.start_tick = 0xFFFF});
  machine.RunUntil(kClocksPerTick);
  // 0xFFFF + 1 is 0x10000. The low word lies first in memory, so a lost carry would show as zero
  // in both words.
  EXPECT_EQ(machine.memory().Peek16(bda::kTickCount.linear()), 0x0000);
  EXPECT_EQ(machine.memory().Peek16(bda::kTickCount.linear() + 2), 0x0001);
}

TEST(TimerTest, MidnightReturnsTheCountToZeroAndSetsTheFlag) {
  Machine machine(MachineConfig{.start_tick = kTicksPerDay - 2});
  EXPECT_EQ(machine.bda().Get(bda::kMidnightFlag), 0);
  machine.RunUntil(kClocksPerTick);
  EXPECT_EQ(Ticks(machine), kTicksPerDay - 1);
  EXPECT_EQ(machine.bda().Get(bda::kMidnightFlag), 0);
  machine.RunUntil(2 * kClocksPerTick);
  EXPECT_EQ(Ticks(machine), 0u);
  EXPECT_EQ(machine.bda().Get(bda::kMidnightFlag), 1);
  machine.RunUntil(3 * kClocksPerTick);
  EXPECT_EQ(Ticks(machine), 1u);
  EXPECT_EQ(machine.bda().Get(bda::kMidnightFlag), 1);  // until someone reads and clears it
  // The count since power-on neither begins at start_tick nor wraps at midnight: three ticks have
  // passed, while the BIOS count stands at 1.
  EXPECT_EQ(machine.timer().ticks_since_power_on(), 3u);
}

TEST(TimerTest, UserTickIsCalledOnceEachTickAfterTheCountMoves) {
  Machine machine;
  // The old vector must be read before SetVector replaces it; read afterwards, it would point to
  // the hook itself and the chain would never end.
  FarPtr old = machine.GetVector(kUserTickVector);
  std::vector<uint32_t> seen;
  std::vector<MachineTime> times;
  bool chained = false;
  // This handler goes into no vector. Only the CallFar in the second hook can reach it, so the
  // flag proves that the second hook ran.
  FarPtr marker = machine.InstallHandler([&] { chained = true; });
  machine.SetVector(kUserTickVector, machine.InstallHandler([&] {
    // The first value seen is 1 and not 0, so the BIOS handler has stored the new count before it
    // calls the user tick.
    seen.push_back(Ticks(machine));
    times.push_back(machine.now());
    machine.CallFar(old);
  }));
  machine.RunUntil(5 * kClocksPerTick + 100);
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(times, (std::vector<MachineTime>{kClocksPerTick, 2 * kClocksPerTick, 3 * kClocksPerTick,
                                             4 * kClocksPerTick, 5 * kClocksPerTick}));
  // A chain through two hooks reaches the older one.
  FarPtr second_old = machine.GetVector(kUserTickVector);
  // The second hook calls the first through second_old, and the first goes on to the BIOS's own
  // handler. The sixth entry in seen shows that the first hook still runs.
  machine.SetVector(kUserTickVector, machine.InstallHandler([&] {
    machine.CallFar(second_old);
    machine.CallFar(marker);
  }));
  machine.RunUntil(6 * kClocksPerTick);
  EXPECT_TRUE(chained);
  EXPECT_EQ(seen.size(), 6u);
}

TEST(TimerTest, MaskedIrq0HoldsTheTickUntilUnmasked) {
  Machine machine;
  uint8_t mask = machine.In8(ports::kPicMask);
  EXPECT_EQ(mask & 0x01, 0);
  // Bit 0 masks IRQ0. The other bits are written back as they were read, so no other interrupt
  // line changes.
  machine.Out8(ports::kPicMask, mask | 0x01);
  machine.RunUntil(3 * kClocksPerTick + 10);
  EXPECT_EQ(Ticks(machine), 0u);
  std::vector<MachineTime> times;
  FarPtr old = machine.GetVector(kUserTickVector);
  // Hooked only after the masked span, so times records nothing but ticks delivered from the
  // unmask on.
  machine.SetVector(kUserTickVector, machine.InstallHandler([&] {
    times.push_back(machine.now());
    machine.CallFar(old);
  }));
  // The requests of the masked time merge into one, served at the unmask.
  machine.Out8(ports::kPicMask, mask);
  EXPECT_EQ(Ticks(machine), 1u);
  // The merged tick runs inside the Out8 that unmasks, at clock 196,618, and not at the time of
  // any of the three requests. Two ticks are lost for good.
  EXPECT_EQ(times, (std::vector<MachineTime>{3 * kClocksPerTick + 10}));
  // The channel kept counting behind the mask, so the next tick comes at its regular time and not
  // a full period after the unmask.
  machine.RunUntil(4 * kClocksPerTick);
  EXPECT_EQ(Ticks(machine), 2u);
}

TEST(TimerTest, DisabledInterruptsHoldTheTickToTheNextPollPoint) {
  Machine machine;
  machine.DisableInterrupts();
  machine.RunUntil(kClocksPerTick);
  EXPECT_EQ(Ticks(machine), 0u);
  machine.EnableInterrupts();
  // One clock more is enough, because the request raised at kClocksPerTick is still pending when
  // the machine runs on.
  machine.RunUntil(kClocksPerTick + 1);
  EXPECT_EQ(Ticks(machine), 1u);
}

TEST(TimerTest, HandlerWithoutEoiBlocksFurtherTimerInterrupts) {
  Machine machine;
  int calls = 0;
  // This replaces the BIOS handler without calling it, so nobody sends the end of interrupt. IRQ0
  // stays in service after the first call, and the four later requests merge into one.
  machine.SetVector(kTimerVector, machine.InstallHandler([&] { ++calls; }));
  machine.RunUntil(5 * kClocksPerTick);
  EXPECT_EQ(calls, 1);
  machine.Out8(ports::kPicCommand, ports::kNonSpecificEoi);
  EXPECT_EQ(calls, 2);  // the request raised meanwhile is served at once
}

// Times of the BIOS ticks over `clocks`, with or without a fast timer that
// hands every 32nd interrupt to the BIOS from its first on, the way a sound
// driver does.
std::vector<MachineTime> TickTimes(bool fast, MachineTime clocks, MachineTime program_at) {
  Machine machine;
  std::vector<MachineTime> times;
  FarPtr user_old = machine.GetVector(kUserTickVector);
  machine.SetVector(kUserTickVector, machine.InstallHandler([&] {
    times.push_back(machine.now());
    machine.CallFar(user_old);
  }));
  // Ticks up to this time come from the BIOS count; the fast timer is programmed only now.
  machine.RunUntil(program_at);
  if (fast) {
    FarPtr bios = machine.GetVector(kTimerVector);
    int interrupts = 0;
    // The handler runs after this block has ended, so it holds bios and interrupts by value. It is
    // mutable because its own copy of the counter has to advance from call to call.
    machine.SetVector(kTimerVector, machine.InstallHandler([&machine, bios, interrupts]() mutable {
      // The counter is tested before it is raised, so interrupts 0, 32, 64 and so on go to the
      // BIOS.
      if (interrupts++ % kFastPerTick == 0) {
        machine.CallFar(bios);
      } else {
        // The BIOS handler ends the interrupt itself; on the other 31 this handler must do it, or
        // no further timer interrupt would arrive.
        machine.Out8(ports::kPicCommand, ports::kNonSpecificEoi);
      }
    }));
    machine.Out8(ports::kPitChannel0, kFastCount & 0xFF);
    machine.Out8(ports::kPitChannel0, kFastCount >> 8);
  }
  machine.RunUntil(clocks);
  // Each counted tick must also have called the user hook. The comparison holds while the run
  // starts at tick 0 and stays short of midnight.
  EXPECT_EQ(machine.bda().Get(bda::kTickCount), times.size());
  return times;
}

// The fast count takes over when the BIOS count's output falls (mode 3), in
// the middle of a tick; from the fast timer's first interrupt on the BIOS
// gets one every 65,536 clocks again, the same number over any span.
TEST(TimerTest, FastTimerHandingOnEvery32ndKeepsTheTickRate) {
  const struct {
    MachineTime program_at;
    MachineTime first_fast;  // the fall of the count running then, plus half a fast count
  } kCases[] = {
      {0, kClocksPerTick / 2 + kFastCount / 2},
      {1000, kClocksPerTick / 2 + kFastCount / 2},
      {kClocksPerTick, kClocksPerTick + kClocksPerTick / 2 + kFastCount / 2},
  };
  for (const auto& c : kCases) {
    std::vector<MachineTime> normal = TickTimes(false, 18 * kClocksPerTick, c.program_at);
    std::vector<MachineTime> fast = TickTimes(true, 18 * kClocksPerTick, c.program_at);
    std::vector<MachineTime> expected;
    for (MachineTime t : normal) {
      // The comparison includes equality: in the third case the tick at clock 65,536 falls exactly
      // on program_at and still belongs to the BIOS count.
      if (t <= c.program_at) expected.push_back(t);
    }
    // 32 fast periods of 2048 clocks make 65,536, so the ticks keep their old spacing and only
    // their phase has moved.
    for (MachineTime t = c.first_fast; t <= 18 * kClocksPerTick; t += kClocksPerTick) {
      expected.push_back(t);
    }
    EXPECT_EQ(normal.size(), 18u);
    EXPECT_EQ(fast, expected) << "programmed at " << c.program_at;
    EXPECT_EQ(TickTimes(true, 10 * kPitHz, c.program_at).size(), 182u);
  }
}

// The count is taken when its second byte arrives; the moment it takes
// effect is the timer's own (tests/hardware/pit_test.cc).
TEST(TimerTest, NewCountWithoutControlWordTakesEffectOnceWhole) {
  Machine machine;
  machine.RunUntil(1000);
  machine.Out8(ports::kPitChannel0, kFastCount & 0xFF);
  // With only the low byte written, the old count still governs both the next interrupt and the
  // reported period.
  EXPECT_EQ(machine.NextEventTime(), kClocksPerTick);
  EXPECT_EQ(machine.pit().channel0_period(), kClocksPerTick);
  machine.Out8(ports::kPitChannel0, kFastCount >> 8);
  // The period reports the new count at once, although the running count goes on until its output
  // falls at clock 32,768.
  EXPECT_EQ(machine.pit().channel0_period(), kFastCount);
  EXPECT_EQ(machine.NextEventTime(), kClocksPerTick / 2 + kFastCount / 2);
  machine.RunUntil(kClocksPerTick / 2 + kFastCount / 2);
  EXPECT_EQ(Ticks(machine), 1u);  // the BIOS handler took the fast interrupt
  // Only the first fast interrupt comes after half a count. From there a whole 2048 clocks pass,
  // so the next is due at 35,840.
  EXPECT_EQ(machine.NextEventTime(), kClocksPerTick / 2 + kFastCount / 2 + kFastCount);
}

TEST(TimerTest, ControlWordStopsChannel0UntilTheCountArrives) {
  Machine machine;
  machine.RunUntil(1000);
  machine.Out8(ports::kPitControl, 0x36);  // channel 0, low then high, mode 3
  EXPECT_EQ(machine.NextEventTime(), kNever);
  machine.RunUntil(3 * kClocksPerTick);
  EXPECT_EQ(Ticks(machine), 0u);
  machine.Out8(ports::kPitChannel0, kFastCount & 0xFF);
  EXPECT_EQ(machine.NextEventTime(), kNever);
  machine.Out8(ports::kPitChannel0, kFastCount >> 8);
  // After a control word no old count is left to run out, so the first interrupt comes a whole new
  // count after the last byte, at 196,608 + 2048, and not half a count after a fall.
  EXPECT_EQ(machine.NextEventTime(), 3 * kClocksPerTick + kFastCount);
}

TEST(TimerTest, CountAccessModesOfTheControlWord) {
  const struct {
    uint8_t control;
    std::vector<uint8_t> bytes;
    uint32_t period;
  } kCases[] = {
      {0x36, {0x00, 0x08}, 2048}, {0x36, {0x00, 0x00}, 65536}, {0x16, {0x40}, 0x40},
      {0x26, {0x08}, 2048},       {0x34, {0x01, 0x00}, 1},
  };
  for (const auto& c : kCases) {
    Machine machine;
    machine.Out8(ports::kPitControl, c.control);
    for (uint8_t b : c.bytes) machine.Out8(ports::kPitChannel0, b);
    EXPECT_EQ(machine.pit().channel0_period(), c.period) << int{c.control};
    // The count is loaded at clock 0, so the time of the first interrupt equals the period.
    EXPECT_EQ(machine.NextEventTime(), c.period) << int{c.control};
  }
}

TEST(TimerTest, LatchCommandDoesNotDisturbTheCount) {
  Machine machine;
  // The access bits are zero here, which makes this a latch command. Unlike the control word 0x36,
  // it must not stop the channel.
  machine.Out8(ports::kPitControl, 0x00);  // latch channel 0
  EXPECT_EQ(machine.NextEventTime(), kClocksPerTick);
  machine.RunUntil(kClocksPerTick);
  EXPECT_EQ(Ticks(machine), 1u);
}

TEST(TimerTest, SpeakerTimelineHasChannel2AndPort61WithTheirTimes) {
  Machine machine;
  constexpr uint16_t kDivisor = 5423;  // 220 Hz
  machine.RunUntil(100);
  machine.Out8(ports::kPitControl, 0xB6);
  // The low byte goes out at clock 100 and the high byte at 150. The first timeline entry carries
  // 150, since the count exists only once both have arrived.
  machine.Out8(ports::kPitChannel2, kDivisor & 0xFF);
  machine.RunUntil(150);
  machine.Out8(ports::kPitChannel2, kDivisor >> 8);
  machine.RunUntil(200);
  uint8_t port61 = machine.In8(ports::kSystemControl);
  // Bit 0 is the gate of channel 2 and bit 1 the speaker data; setting both in one write gives one
  // timeline entry.
  machine.Out8(ports::kSystemControl, port61 | 0x03);
  EXPECT_EQ(machine.In8(ports::kSystemControl), port61 | 0x03);
  machine.RunUntil(250);
  machine.Out8(ports::kSystemControl, port61 | 0x03 | 0x0C);  // other bits: no change heard
  machine.RunUntil(300);
  machine.Out8(ports::kSystemControl, port61 & ~0x03);

  const auto& timeline = machine.speaker().timeline();
  // One entry each for the finished count, the tone on and the tone off. The control word at 100
  // and the write at 250 leave the state as it was and add none.
  ASSERT_EQ(timeline.size(), 3u);
  EXPECT_EQ(timeline[0].time, 150u);
  EXPECT_EQ(timeline[0].state, (SpeakerState{false, false, kDivisor}));
  EXPECT_EQ(timeline[1].time, 200u);
  EXPECT_EQ(timeline[1].state, (SpeakerState{true, true, kDivisor}));
  EXPECT_TRUE(timeline[1].state.sounding());
  // 1,193,182 / 5423 is about 220.02.
  EXPECT_NEAR(timeline[1].state.frequency_hz(), 220.02, 0.01);
  EXPECT_EQ(timeline[2].time, 300u);
  EXPECT_FALSE(timeline[2].state.sounding());
  EXPECT_FALSE(machine.speaker().state().sounding());
}

TEST(TimerTest, SpeakerNeedsGateDataAndACount) {
  const struct {
    uint8_t port61;
    bool load_count;
    bool sounding;
  } kCases[] = {{0x03, true, true},
                {0x01, true, false},
                {0x02, true, false},
                {0x03, false, false},
                {0x00, true, false}};
  for (const auto& c : kCases) {
    Machine machine;
    // Without this load the fourth case has gate and data on but no count, and must stay silent.
    if (c.load_count) {
      machine.Out8(ports::kPitControl, 0xB6);
      machine.Out8(ports::kPitChannel2, 0x2F);
      machine.Out8(ports::kPitChannel2, 0x15);
    }
    machine.Out8(ports::kSystemControl, c.port61);
    EXPECT_EQ(machine.speaker().state().sounding(), c.sounding) << int{c.port61};
  }
}

TEST(TimerTest, Channel2ControlWordSilencesUntilTheNewCount) {
  Machine machine;
  machine.Out8(ports::kPitControl, 0xB6);
  machine.Out8(ports::kPitChannel2, 0x2F);
  machine.Out8(ports::kPitChannel2, 0x15);
  machine.Out8(ports::kSystemControl, 0x03);
  machine.RunUntil(500);
  // Gate and data are still on, so the silence comes from the control word alone, which discards
  // the loaded count.
  machine.Out8(ports::kPitControl, 0xB6);
  EXPECT_FALSE(machine.speaker().state().sounding());
  EXPECT_EQ(machine.speaker().timeline().back().time, 500u);
  // Channel 2 has nothing to do with IRQ0.
  EXPECT_EQ(machine.NextEventTime(), kClocksPerTick);
}

}  // namespace
}  // namespace kn::firmware
