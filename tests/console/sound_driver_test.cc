#include "console/sound_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "errors/runtime_error.h"
#include "firmware/bios_data_area.h"
#include "firmware/bios_timer.h"
#include "hardware/ports.h"
#include "pc/machine.h"

namespace kn::console {
namespace {

using hardware::FarPtr;
using hardware::MachineTime;
using hardware::SpeakerEvent;
using hardware::SpeakerState;
using pc::Machine;

constexpr MachineTime kTick = 65536;   // one BIOS tick
constexpr MachineTime kPeriod = 2048;  // one fast-timer period
// A Beep right after the BIOS tick at kTick: the fast count is written in
// the high half of the BIOS count, so it is loaded when the timer's output
// falls half a tick later, and the driver's first interrupt ends its low
// half.
constexpr MachineTime kStart = kTick + kTick / 2 + kPeriod / 2;
constexpr MachineTime kEnd = kStart + 33 * kPeriod;  // the tone's end and the stop
// The stop writes the BIOS count at the start of a fast count, in its high
// half: loaded when that falls, its own low half ends in the next tick.
constexpr MachineTime kFirstTickAfter = kEnd + kPeriod / 2 + kTick / 2;
constexpr uint16_t kIllegalFunctionCall = 5;

uint32_t BiosTicks(Machine& machine) {
  return machine.bda().Get(firmware::bda::kTickCount);
}

// A stretch of time in which the speaker sounded one divisor.
struct Sound {
  MachineTime start;
  MachineTime end;  // kNever while it still sounds
  uint32_t divisor;
  friend bool operator==(const Sound&, const Sound&) = default;
};

std::ostream& operator<<(std::ostream& out, const Sound& s) {
  return out << "{" << s.start << ", " << s.end << ", " << s.divisor << "}";
}

std::vector<Sound> Sounds(const std::vector<SpeakerEvent>& timeline, size_t from = 0) {
  std::vector<Sound> sounds;
  for (size_t i = from; i < timeline.size(); ++i) {
    const SpeakerEvent& event = timeline[i];
    if (!sounds.empty() && sounds.back().end == hardware::kNever &&
        (!event.state.sounding() || event.state.divisor != sounds.back().divisor)) {
      sounds.back().end = event.time;
    }
    if (event.state.sounding() && (sounds.empty() || sounds.back().end != hardware::kNever)) {
      sounds.push_back({event.time, hardware::kNever, event.state.divisor});
    }
  }
  return sounds;
}

std::optional<uint16_t> ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const errors::RuntimeError& e) {
    return e.number();
  }
  return std::nullopt;
}

// The largest float duration whose 22-fold lies below `count`, and the
// smallest whose 22-fold lies above it. A float times 22 is never exactly
// half an integer (that would take a factor 11 in the denominator), so
// these are the durations closest to a rounding tie.
float DurationJustBelow(double count) {
  auto d = static_cast<float>(count / 22);
  while (double{d} * 22 >= count) d = std::nextafter(d, 0.0f);
  while (double{std::nextafter(d, 1.0f)} * 22 < count) d = std::nextafter(d, 1.0f);
  return d;
}
float DurationJustAbove(double count) {
  return std::nextafter(DurationJustBelow(count), 1.0f);
}

class SoundDriverTest : public testing::Test {
 protected:
  // Leaves the clock right after the first BIOS tick; the next falls at 2 × kTick.
  void RunToFirstTick() { machine_.RunUntil(kTick); }
  const std::vector<SpeakerEvent>& timeline() { return machine_.speaker().timeline(); }

  Machine machine_;
  SoundDriver driver_{machine_};
};

TEST_F(SoundDriverTest, Beep220ReturnsAtOnceAndSoundsThirtyThreeFastPeriods) {
  RunToFirstTick();
  FarPtr bios_timer = machine_.GetVector(firmware::kTimerVector);
  size_t before = timeline().size();

  driver_.Beep(220, 1.0f);
  EXPECT_EQ(machine_.now(), kTick);
  EXPECT_TRUE(driver_.running());
  EXPECT_NE(machine_.GetVector(firmware::kTimerVector), bios_timer);

  machine_.RunUntil(kEnd - 1);
  EXPECT_EQ(machine_.pit().channel0_period(), kPeriod);
  machine_.RunUntil(6 * kTick);

  // Gate and data open at the call, with channel 2 waiting for its count.
  std::vector<SpeakerEvent> expected = {
      {kTick, SpeakerState{true, true, 0}},
      {kStart, SpeakerState{true, true, 5423}},
      {kEnd, SpeakerState{false, false, 5423}},
  };
  ASSERT_EQ(timeline().size() - before, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(timeline()[before + i].time, expected[i].time) << i;
    EXPECT_EQ(timeline()[before + i].state, expected[i].state) << i;
  }
  EXPECT_DOUBLE_EQ(timeline()[before + 1].state.frequency_hz(), 1193180.0 / 5423);

  EXPECT_FALSE(driver_.running());
  EXPECT_EQ(machine_.GetVector(firmware::kTimerVector), bios_timer);
  EXPECT_EQ(machine_.pit().channel0_period(), kTick);
}

TEST_F(SoundDriverTest, TimerReturnsToTheBiosCountHalfATickAfterTheTone) {
  RunToFirstTick();
  driver_.Beep(220, 1.0f);
  machine_.RunUntil(kEnd);
  // The BIOS count was written without a control word, as the fast count
  // began: it is loaded when that falls, and its low half comes first.
  EXPECT_EQ(machine_.pit().next_irq0(), kFirstTickAfter);
  machine_.RunUntil(kFirstTickAfter);
  EXPECT_EQ(machine_.pit().next_irq0(), kFirstTickAfter + kTick);
  EXPECT_EQ(machine_.pit().channel0_period(), kTick);
  EXPECT_EQ(machine_.In8(hardware::ports::kPicMask) & 0x01, 0);
}

TEST_F(SoundDriverTest, BiosTicksComeEveryThirtySecondInterrupt) {
  std::vector<MachineTime> ticks;
  FarPtr user_tick = machine_.GetVector(firmware::kUserTickVector);
  machine_.SetVector(firmware::kUserTickVector, machine_.InstallHandler([&] {
    ticks.push_back(machine_.now());
    machine_.CallFar(user_tick);
  }));
  RunToFirstTick();
  ticks.clear();
  driver_.Beep(220, 1.0f);
  machine_.RunUntil(6 * kTick);

  // The driver's 32nd interrupt goes to the BIOS, then the first tick of
  // the BIOS count after the stop, and from there the BIOS rate again: two
  // fast periods behind the old phase.
  std::vector<MachineTime> expected = {kStart + 31 * kPeriod, kFirstTickAfter,
                                       kFirstTickAfter + kTick, kFirstTickAfter + 2 * kTick};
  EXPECT_EQ(kFirstTickAfter % kTick, 2 * kPeriod);
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(BiosTicks(machine_), 1u + expected.size());
}

// The tick count with a tone against a machine without one, sampled over a
// few seconds: never ahead, never more than one tick behind, and once the
// tone is over behind only within two fast periods after a tick boundary.
TEST_F(SoundDriverTest, TickCountNeverGainsAndLagsAtMostTwoPeriods) {
  Machine silent;
  RunToFirstTick();
  silent.RunUntil(kTick);
  driver_.Beep(220, 1.0f);
  for (MachineTime t = kTick; t <= 5 * 18 * kTick; t += 512) {
    machine_.RunUntil(t);
    silent.RunUntil(t);
    uint32_t with_tone = BiosTicks(machine_);
    uint32_t without = BiosTicks(silent);
    ASSERT_LE(with_tone, without) << t;
    ASSERT_GE(with_tone + 1, without) << t;
    bool settled = t >= kFirstTickAfter;
    if (settled && t % kTick >= 2 * kPeriod) {
      ASSERT_EQ(with_tone, without) << t;
    }
  }
}

struct TickWindowCase {
  std::string name;
  MachineTime beep_offset;  // after the first tick
  // Where in each tick's span the BIOS ticks fall once the tone is over.
  MachineTime phase_after;
};

class TickRateTest : public testing::TestWithParam<TickWindowCase> {};

// The BIOS ticks with a tone against a machine without one: never ahead,
// never more than one behind, and after the tone one every 65,536 clocks
// again, moved within the tick by where the Beep fell. A Beep in the high
// half of the BIOS count (the script's, right after a tick) leaves the
// count of a second from the call as it is; one in the low half waits for
// the whole count and moves the ticks by more than half a tick.
TEST_P(TickRateTest, RateOfTheBiosTicksIsKept) {
  const TickWindowCase& c = GetParam();
  Machine with_tone;
  Machine silent;
  SoundDriver driver(with_tone);
  std::vector<MachineTime> ticks;
  FarPtr user_tick = with_tone.GetVector(firmware::kUserTickVector);
  with_tone.SetVector(firmware::kUserTickVector, with_tone.InstallHandler([&] {
    ticks.push_back(with_tone.now());
    with_tone.CallFar(user_tick);
  }));
  MachineTime start = kTick + c.beep_offset;
  with_tone.RunUntil(start);
  silent.RunUntil(start);
  uint32_t first = BiosTicks(silent);
  ASSERT_EQ(BiosTicks(with_tone), first);
  driver.Beep(220, 1.0f);
  for (MachineTime t = start; t <= start + 91 * kTick; t += 512) {
    with_tone.RunUntil(t);
    silent.RunUntil(t);
    ASSERT_LE(BiosTicks(with_tone), BiosTicks(silent)) << t;
    ASSERT_GE(BiosTicks(with_tone) + 1, BiosTicks(silent)) << t;
    if (t == start + 18 * kTick && c.phase_after == 2 * kPeriod) {
      EXPECT_EQ(BiosTicks(with_tone) - first, 18u);
      EXPECT_EQ(BiosTicks(silent) - first, 18u);
    }
  }
  ASSERT_GE(ticks.size(), 80u);
  for (size_t i = ticks.size() - 80; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i] % kTick, c.phase_after) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TickRateTest,
    testing::Values(TickWindowCase{"EarlyInATick", 3 * kPeriod, 2 * kPeriod},
                    TickWindowCase{"JustBeforeTheFall", kTick / 2 - 1, 2 * kPeriod},
                    TickWindowCase{"AtTheFall", kTick / 2, kTick / 2 + kPeriod + kPeriod / 2},
                    TickWindowCase{"LateInATick", kTick - kPeriod,
                                   kTick / 2 + kPeriod + kPeriod / 2}),
    [](const auto& test) { return test.param.name; });

struct NoteCase {
  std::string name;
  uint16_t frequency;
  float duration;
  MachineTime periods;  // how long the note sounds
  uint32_t divisor;
};

class NoteLengthTest : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteLengthTest, SoundsForCountPlusHalfCountPeriods) {
  const NoteCase& c = GetParam();
  Machine machine;
  SoundDriver driver(machine);
  machine.RunUntil(kTick);
  driver.Beep(c.frequency, c.duration);
  machine.RunUntil(kStart + (c.periods + 2) * kPeriod);
  std::vector<Sound> expected = {{kStart, kStart + c.periods * kPeriod, c.divisor}};
  EXPECT_EQ(Sounds(machine.speaker().timeline()), expected);
  EXPECT_FALSE(driver.running());
}

INSTANTIATE_TEST_SUITE_P(
    Notes, NoteLengthTest,
    testing::Values(NoteCase{"OneTick", 220, 1.0f, 33, 5423},
                    NoteCase{"LowestFrequency", 37, 1.0f, 33, 32248},
                    NoteCase{"HighestFrequency", 65535, 1.0f, 33, 18},
                    // A rest: the divisor of 65,535 Hz, sounding far above hearing.
                    NoteCase{"Rest", 0, 1.0f, 33, 18},
                    NoteCase{"CountOneAboveHalf", 220, DurationJustAbove(0.5), 1, 5423},
                    NoteCase{"CountBelowTwoAndAHalf", 220, DurationJustBelow(2.5), 3, 5423},
                    NoteCase{"CountAboveTwoAndAHalf", 220, DurationJustAbove(2.5), 4, 5423},
                    NoteCase{"CountBelowThreeAndAHalf", 220, DurationJustBelow(3.5), 4, 5423},
                    NoteCase{"CountAboveThreeAndAHalf", 220, DurationJustAbove(3.5), 6, 5423},
                    NoteCase{"HundredTicks", 220, 100.0f, 3300, 5423},
                    NoteCase{"LengthCapped", 220, 3000.0f, 65535, 5423},
                    NoteCase{"LongestDuration", 220, 65535.4f, 65535, 5423}),
    [](const auto& test) { return test.param.name; });

// A Beep call and the name of its case.
struct BeepCase {
  std::string name;
  uint16_t frequency;
  float duration;
};

class NothingQueuedTest : public testing::TestWithParam<BeepCase> {};

TEST_P(NothingQueuedTest, LeavesTheMachineAlone) {
  const BeepCase& c = GetParam();
  Machine machine;
  SoundDriver driver(machine);
  machine.RunUntil(kTick);
  FarPtr bios_timer = machine.GetVector(firmware::kTimerVector);
  size_t before = machine.speaker().timeline().size();
  driver.Beep(c.frequency, c.duration);
  EXPECT_FALSE(driver.running());
  EXPECT_EQ(machine.GetVector(firmware::kTimerVector), bios_timer);
  machine.RunUntil(4 * kTick);
  EXPECT_EQ(machine.speaker().timeline().size(), before);
  EXPECT_EQ(machine.pit().channel0_period(), kTick);
}

INSTANTIATE_TEST_SUITE_P(
    Quiet, NothingQueuedTest,
    testing::Values(BeepCase{"ZeroDuration", 220, 0.0f}, BeepCase{"CountRoundsToZero", 220, 0.01f},
                    BeepCase{"CountJustBelowHalf", 220, DurationJustBelow(0.5)},
                    // A short enough note is dropped before its
                    // frequency is looked at.
                    BeepCase{"BadFrequencyButCountZero", 20, 0.01f}),
    [](const auto& test) { return test.param.name; });

class BeepErrorTest : public testing::TestWithParam<BeepCase> {};

TEST_P(BeepErrorTest, IllegalFunctionCallAndNothingQueued) {
  const BeepCase& c = GetParam();
  Machine machine;
  SoundDriver driver(machine);
  machine.RunUntil(kTick);
  FarPtr bios_timer = machine.GetVector(firmware::kTimerVector);
  size_t before = machine.speaker().timeline().size();
  EXPECT_EQ(ErrorOf([&] { driver.Beep(c.frequency, c.duration); }), kIllegalFunctionCall);
  EXPECT_FALSE(driver.running());
  EXPECT_EQ(machine.GetVector(firmware::kTimerVector), bios_timer);
  EXPECT_EQ(machine.speaker().timeline().size(), before);
  EXPECT_EQ(machine.now(), kTick);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BeepErrorTest,
    testing::Values(BeepCase{"Frequency20", 20, 1.0f}, BeepCase{"Frequency1", 1, 1.0f},
                    BeepCase{"Frequency36", 36, 1.0f}, BeepCase{"NegativeDuration", 220, -1.0f},
                    BeepCase{"SlightlyNegative", 220, -1e-30f},
                    BeepCase{"DurationLimit", 220, 65536.0f},
                    // Half way rounds to the even 65,536.
                    BeepCase{"DurationTieRoundsUpToLimit", 220, 65535.5f},
                    BeepCase{"HugeDuration", 220, 1e30f},
                    BeepCase{"InfiniteDuration", 220, std::numeric_limits<float>::infinity()},
                    BeepCase{"NotANumber", 220, std::numeric_limits<float>::quiet_NaN()}),
    [](const auto& test) { return test.param.name; });

TEST_F(SoundDriverTest, ErrorNamesTheCallerOfBeep) {
  const errors::CallSite where{0x1200, 0x0065};
  try {
    driver_.Beep(20, 1.0f, where);
    FAIL() << "no error";
  } catch (const errors::RuntimeError& e) {
    EXPECT_EQ(e.site(), where);
  }
}

struct SilencerCase {
  std::string name;
  std::function<void(SoundDriver&)> silence;
};

class SilenceTest : public testing::TestWithParam<SilencerCase> {};

TEST_P(SilenceTest, StopsATonePartWayAndDropsTheQueue) {
  Machine machine;
  SoundDriver driver(machine);
  machine.RunUntil(kTick);
  FarPtr bios_timer = machine.GetVector(firmware::kTimerVector);
  machine.Out8(hardware::ports::kSystemControl, 0x0C);  // bits the driver must keep
  driver.Beep(220, 1.0f);
  driver.Beep(440, 1.0f);
  constexpr MachineTime kCut = kStart + 10 * kPeriod + 100;
  machine.RunUntil(kCut);

  GetParam().silence(driver);
  EXPECT_EQ(machine.now(), kCut);
  EXPECT_FALSE(driver.running());
  EXPECT_FALSE(machine.speaker().state().sounding());
  EXPECT_EQ(machine.In8(hardware::ports::kSystemControl), 0x0C);
  EXPECT_EQ(machine.GetVector(firmware::kTimerVector), bios_timer);
  EXPECT_EQ(machine.In8(hardware::ports::kPicMask) & 0x01, 0);

  machine.RunUntil(6 * kTick);
  std::vector<Sound> expected = {{kStart, kCut, 5423}};
  EXPECT_EQ(Sounds(machine.speaker().timeline()), expected);
  // Cut early in a fast count: the BIOS count is loaded when it falls,
  // then the BIOS count rules.
  EXPECT_EQ(machine.pit().channel0_period(), kTick);
  EXPECT_EQ(machine.pit().next_irq0() % kTick,
            (kStart + 10 * kPeriod + kPeriod / 2 + kTick / 2) % kTick);
}

TEST_P(SilenceTest, DoesNothingWhenIdle) {
  Machine machine;
  SoundDriver driver(machine);
  machine.RunUntil(kTick);
  FarPtr bios_timer = machine.GetVector(firmware::kTimerVector);
  uint8_t mask = machine.In8(hardware::ports::kPicMask);
  GetParam().silence(driver);
  EXPECT_TRUE(machine.speaker().timeline().empty());
  EXPECT_EQ(machine.GetVector(firmware::kTimerVector), bios_timer);
  EXPECT_EQ(machine.In8(hardware::ports::kPicMask), mask);
  machine.RunUntil(3 * kTick);
  EXPECT_EQ(machine.pit().next_irq0(), 4 * kTick);
}

INSTANTIATE_TEST_SUITE_P(Silencers, SilenceTest,
                         testing::Values(SilencerCase{"ZeroDuration",
                                                      [](SoundDriver& d) { d.Beep(220, 0.0f); }},
                                         SilencerCase{"ZeroDurationAnyFrequency",
                                                      [](SoundDriver& d) { d.Beep(20, 0.0f); }},
                                         SilencerCase{"Stop", [](SoundDriver& d) { d.Stop(); }}),
                         [](const auto& test) { return test.param.name; });

TEST_F(SoundDriverTest, StartOpensTheGateAndUnmasksTheTimerKeepingOtherBits) {
  machine_.Out8(hardware::ports::kSystemControl, 0x0C);
  uint8_t mask = machine_.In8(hardware::ports::kPicMask);
  machine_.Out8(hardware::ports::kPicMask, mask | 0x01);  // timer masked by someone
  RunToFirstTick();
  driver_.Beep(220, 1.0f);
  EXPECT_EQ(machine_.In8(hardware::ports::kSystemControl), 0x0F);
  EXPECT_EQ(machine_.In8(hardware::ports::kPicMask), mask & ~0x01);
  machine_.RunUntil(4 * kTick);
  EXPECT_EQ(machine_.In8(hardware::ports::kSystemControl), 0x0C);
  EXPECT_EQ(Sounds(timeline()).size(), 1u);
}

TEST_F(SoundDriverTest, QueuedNotesPlayBackToBackAndAThirdWaitsItsTurn) {
  RunToFirstTick();
  driver_.Beep(440, 1.0f);  // 33 periods
  driver_.Beep(880, 0.5f);  // count 11: 16 periods
  EXPECT_EQ(machine_.now(), kTick);
  // Two notes are ahead: this one waits until the first has one period left.
  driver_.Beep(110, 1.0f);
  EXPECT_EQ(machine_.now(), kStart + 32 * kPeriod);
  machine_.RunUntil(6 * kTick);
  std::vector<Sound> expected = {
      {kStart, kStart + 33 * kPeriod, 2711},
      {kStart + 33 * kPeriod, kStart + 49 * kPeriod, 1355},
      {kStart + 49 * kPeriod, kStart + 82 * kPeriod, 10847},
  };
  EXPECT_EQ(Sounds(timeline()), expected);
  EXPECT_FALSE(driver_.running());
}

TEST_F(SoundDriverTest, BeepWhileANoteSoundsWaitsForItsLastPeriod) {
  RunToFirstTick();
  driver_.Beep(440, 1.0f);
  machine_.RunUntil(kStart + 5 * kPeriod);  // 28 periods left, nothing waiting
  driver_.Beep(880, 1.0f);
  EXPECT_EQ(machine_.now(), kStart + 32 * kPeriod);
  machine_.RunUntil(6 * kTick);
  std::vector<Sound> expected = {
      {kStart, kStart + 33 * kPeriod, 2711},
      {kStart + 33 * kPeriod, kStart + 66 * kPeriod, 1355},
  };
  EXPECT_EQ(Sounds(timeline()), expected);
}

TEST_F(SoundDriverTest, ASecondToneAfterTheFirstStartsTheDriverAgain) {
  RunToFirstTick();
  driver_.Beep(220, 1.0f);
  machine_.RunUntil(5 * kTick + 100);
  ASSERT_FALSE(driver_.running());
  driver_.Beep(330, 1.0f);
  EXPECT_TRUE(driver_.running());
  machine_.RunUntil(10 * kTick);
  // After the first tone the BIOS ticks fall two periods past the old
  // boundaries; the second Beep comes in the low half of a BIOS count, so the
  // fast count waits for its end.
  constexpr MachineTime kSecondStart = 5 * kTick + 2 * kPeriod;
  std::vector<Sound> expected = {
      {kStart, kStart + 33 * kPeriod, 5423},
      {kSecondStart, kSecondStart + 33 * kPeriod, 3615},
  };
  EXPECT_EQ(Sounds(timeline()), expected);
  EXPECT_FALSE(driver_.running());
}

TEST(NoteQueueTest, StoresRecordsAsBytesLowByteFirst) {
  NoteQueue queue;
  ASSERT_TRUE(queue.Push({kNoteKind, 0x1234, 0xABCD}));
  EXPECT_EQ(queue.held(), 5);
  std::vector<uint8_t> bytes(queue.bytes().begin(), queue.bytes().begin() + 5);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x01, 0x34, 0x12, 0xCD, 0xAB}));
}

TEST(NoteQueueTest, TakesRecordsWhileItHoldsAtMost187Bytes) {
  NoteQueue queue;
  for (int i = 0; i < 38; ++i) {
    ASSERT_TRUE(queue.HasRoom()) << i;
    ASSERT_TRUE(queue.Push({kNoteKind, static_cast<uint16_t>(i), 0})) << i;
  }
  EXPECT_EQ(queue.held(), 190);
  EXPECT_FALSE(queue.HasRoom());
  EXPECT_FALSE(queue.Push({kNoteKind, 99, 0}));
  EXPECT_EQ(queue.held(), 190);
  EXPECT_EQ(queue.Pop().length, 0);
  EXPECT_EQ(queue.held(), 185);
  EXPECT_TRUE(queue.Push({kNoteKind, 38, 0}));
  EXPECT_EQ(queue.held(), 190);
}

TEST(NoteQueueTest, RecordsComeOutIntactAcrossTheEndOfTheRing) {
  NoteQueue queue;
  std::deque<NoteRecord> expected;
  // Three in, one out, kept near full: 192 is no multiple of 5, so records
  // straddle the end of the ring at every offset.
  for (int i = 0; i < 1000; ++i) {
    if (queue.HasRoom() && i % 4 != 3) {
      NoteRecord note{kNoteKind, static_cast<uint16_t>(i * 257), static_cast<uint16_t>(~i)};
      ASSERT_TRUE(queue.Push(note));
      expected.push_back(note);
    } else {
      ASSERT_EQ(queue.Pop(), expected.front()) << i;
      expected.pop_front();
    }
    ASSERT_EQ(queue.held(), static_cast<int>(expected.size()) * 5);
  }
  while (!expected.empty()) {
    ASSERT_EQ(queue.Pop(), expected.front());
    expected.pop_front();
  }
  EXPECT_EQ(queue.held(), 0);
}

}  // namespace
}  // namespace kn::console
