// The grape drop, run from the top: the block lifted from its picture, the
// fall frame by frame, the landing, the roll and the final pause, read from
// the planes at every wait; the tick wait across midnight; the tone as the
// script reaches it, through the console.
#include "presentation/grape.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_test_support.h"
#include "firmware/bios_data_area.h"
#include "pc/machine.h"
#include "presentation/presentation_test_support.h"
#include "presentation/run.h"
#include "support/page.h"
#include "support/scratch_dir.h"

namespace kn::presentation {
namespace {

using hardware::MachineTime;
using pc::Machine;
using pc::MachineConfig;
using presentation_test::Block;
using presentation_test::BlockAt;
using presentation_test::BlockIn;
using presentation_test::FallY;
using presentation_test::kTick;
using test::Grid;
using test::PageOf;
using test::SamePage;

// The stores beyond the page, 12 bytes a plane, one per block row.
inline constexpr int kGrapeStore = 40'960;
inline constexpr int kPatchStore = 41'600;
// One fast-timer period. Once the tone ends, the BIOS count comes back
// when the fast count in progress runs out: the ticks from then on come up
// to two periods later.
inline constexpr MachineTime kFastPeriod = 2'048;
inline constexpr MachineTime kToneLag = 2 * kFastPeriod;

// A block packed in a store: its rows one byte after another.
Block StoreBlock(const test::Planes& planes, int offset) {
  Block block{};
  for (int r = 0; r < presentation_test::kBlockRows; ++r) {
    const int at = offset + r;
    for (int i = 0; i < 8; ++i) {
      block[r * 8 + i] =
          test::ColourAt(planes, 8 * (at % test::kBytesPerLine) + i, at / test::kBytesPerLine);
    }
  }
  return block;
}

class GrapeTest : public ::testing::Test {
 protected:
  GrapeTest() {
    presentation_test::WriteFixturePictures(folder_.path());
    Machine machine(MachineConfig{.directory = folder_.path()});
    machine.SetHost(&host_);
    exit_code_ = presentation::Run(machine);
    exit_at_ = machine.now();
  }

  test::ScratchDir folder_;
  presentation_test::RunHost host_;
  int exit_code_ = -1;
  MachineTime exit_at_ = 0;
};

TEST_F(GrapeTest, FallsNineteenFramesOneTickApartAndLeavesThePage) {
  EXPECT_EQ(exit_code_, 0);
  ASSERT_TRUE(host_.key_wait);
  ASSERT_EQ(host_.time_waits.size(), 26u);
  const test::Planes& at_key = host_.key_wait->planes;

  // Before the key: the grape, picture columns 2 to 9 and rows 27 to 38 of
  // "GRAPE.BAX", in its store; blank background in the patch store.
  Block grape{};
  for (int r = 0; r < 12; ++r) {
    for (int i = 0; i < 8; ++i) grape[r * 8 + i] = presentation_test::GrapeBlockColour(i, r);
  }
  EXPECT_EQ(StoreBlock(at_key, kGrapeStore), grape);
  EXPECT_EQ(StoreBlock(at_key, kPatchStore), Block{});

  const Grid page = PageOf(at_key);
  const std::vector<Grid> expected = presentation_test::AnimationPages(page);
  for (int n = 1; n <= presentation_test::kFallFrames; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n) + ", grape at y " + std::to_string(FallY(n)));
    const presentation_test::Shot& shot = host_.time_waits[n - 1];
    EXPECT_EQ(shot.at, host_.key_wait->at + (n - 1) * kTick);
    EXPECT_TRUE(SamePage(expected[n - 1], PageOf(shot.planes)));
    EXPECT_EQ(BlockIn(shot.planes, presentation_test::kGrapeColumn, FallY(n)), grape);
  }
  // The first patch leaves the grape's place in its picture blank: rows 90
  // to 92, above the grape of frame 1.
  const Grid frame1 = PageOf(host_.time_waits[0].planes);
  for (int y = 90; y < 93; ++y) {
    for (int x = 56; x < 64; ++x) {
      EXPECT_NE(page.at(x, y), 0);
      EXPECT_EQ(frame1.at(x, y), 0) << "(" << x << "," << y << ")";
    }
  }
  // Frame 18 is the last one on the page; frame 19 wipes it and draws the
  // grape below row 479, at plane bytes 39,127 to 40,007.
  EXPECT_EQ(FallY(18), 450);
  EXPECT_EQ(FallY(19), 489);
  EXPECT_EQ(FallY(19) * 80 + 7, 39'127);
  EXPECT_EQ((FallY(19) + 11) * 80 + 7, 40'007);
  const Grid frame19 = PageOf(host_.time_waits[18].planes);
  Grid blanks_only = page;
  for (int n = 0; n < presentation_test::kFallFrames; ++n) {
    presentation_test::PutBlock(blanks_only, Block{}, 7, FallY(n));
  }
  EXPECT_TRUE(SamePage(blanks_only, frame19)) << "no grape on the page after frame 19";
}

TEST_F(GrapeTest, LandsRollsAndStandsThroughTheFinalPause) {
  EXPECT_EQ(exit_code_, 0);
  ASSERT_TRUE(host_.key_wait && host_.final_pause);
  ASSERT_EQ(host_.time_waits.size(), 26u);
  const Grid page = PageOf(host_.key_wait->planes);
  const std::vector<Grid> expected = presentation_test::AnimationPages(page);
  const Block grape = BlockAt(page, 7, 90);
  const MachineTime start = host_.key_wait->at;

  // The landing: the last fall place wiped beyond the page, the grape at
  // byte column 9, rows 457 to 468, for 6 ticks.
  const presentation_test::Shot& landing = host_.time_waits[19];
  EXPECT_EQ(landing.at, start + 19 * kTick);
  EXPECT_TRUE(SamePage(expected[19], PageOf(landing.planes)));
  EXPECT_EQ(BlockIn(landing.planes, 7, FallY(19)), Block{});

  // Six roll steps two ticks apart, the first 6 ticks after the landing.
  for (int k = 1; k <= presentation_test::kRollSteps; ++k) {
    SCOPED_TRACE("roll step " + std::to_string(k));
    const presentation_test::Shot& step = host_.time_waits[19 + k];
    EXPECT_NEAR(static_cast<double>(step.at - landing.at), 6.0 * kTick + 2.0 * (k - 1) * kTick,
                static_cast<double>(kToneLag));
    if (k > 1) {
      EXPECT_EQ(step.at - host_.time_waits[18 + k].at, 2 * kTick);
    }
    EXPECT_TRUE(SamePage(expected[19 + k], PageOf(step.planes)));
  }

  // The final pause, 2 ticks after the last step, lasts 36 ticks: the grape
  // at byte column 16, rows 463 to 474; the landing's top three rows left
  // at byte column 9, rows 457 to 459, blank below them.
  const presentation_test::Shot& pause = *host_.final_pause;
  EXPECT_EQ(pause.at - host_.time_waits[25].at, 2 * kTick);
  EXPECT_EQ(exit_at_ - pause.at, 36 * kTick);
  const Grid final_page = PageOf(pause.planes);
  EXPECT_TRUE(SamePage(expected.back(), final_page));
  EXPECT_EQ(BlockAt(final_page, 16, 463), grape);
  for (int y = 457; y < 472; ++y) {
    for (int x = 72; x < 80; ++x) {
      const uint8_t want = y < 460 ? grape[(y - 457) * 8 + (x - 72)] : 0;
      ASSERT_EQ(final_page.at(x, y), want) << "(" << x << "," << y << ")";
    }
  }
  for (int column = 10; column < 16; ++column) {
    EXPECT_EQ(BlockAt(final_page, column, 463), Block{}) << "byte column " << column;
  }
}

// Lets time run to the next event at every wait, a bounded number of times.
class BoundedClock : public pc::Host {
 public:
  MachineTime Idle(Machine&, const pc::WaitInfo& wait) override {
    if (++idles_ > 1'000) throw std::runtime_error("the wait does not end");
    return wait.next_event;
  }

 private:
  int idles_ = 0;
};

// The count returns to 0 at midnight: each wait still ends at the N-th step
// of the count, whether it starts on a tick or between two.
TEST(WaitTicksTest, EndsAtTheNthStepAcrossMidnight) {
  constexpr uint32_t kDay = firmware::kTicksPerDay;
  const uint32_t start_ticks[] = {100, kDay - 1, kDay - 2, kDay - 3, kDay - 6};
  const int32_t waits[] = {1, 2, 6};
  const MachineTime offsets[] = {0, kTick / 2};
  for (uint32_t start_tick : start_ticks) {
    for (int32_t n : waits) {
      for (MachineTime offset : offsets) {
        SCOPED_TRACE("count " + std::to_string(start_tick) + ", " + std::to_string(n) + " ticks, " +
                     std::to_string(offset) + " clocks into a tick");
        Machine machine(MachineConfig{.start_tick = start_tick});
        BoundedClock clock;
        machine.SetHost(&clock);
        machine.RunUntil(kTick + offset);
        ASSERT_NO_THROW(WaitTicks(machine, n));
        EXPECT_EQ(machine.now(), (1 + static_cast<MachineTime>(n)) * kTick);
        EXPECT_EQ(machine.timer().ticks_since_power_on(), 1u + static_cast<uint64_t>(n));
        EXPECT_EQ(machine.timer().ticks(), (start_tick + 1 + static_cast<uint32_t>(n)) % kDay);
      }
    }
  }
}

// Beep as the script calls it, through the console: its errors, a
// duration of 0 silencing the tone, and the end of the run stopping it.
TEST(ConsoleBeepTest, ErrorsSilenceAndTheEndOfTheRun) {
  struct Case {
    const char* name;
    std::function<void(console::Console&)> after_beep;
    std::optional<uint16_t> error;
  };
  const Case cases[] = {
      {"frequency 20", [](console::Console& c) { c.tone().Beep(20, 1.0f); }, 5},
      {"duration -1", [](console::Console& c) { c.tone().Beep(220, -1.0f); }, 5},
      {"duration 0", [](console::Console& c) { c.tone().Beep(220, 0.0f); }, std::nullopt},
      {"end of the run", [](console::Console& c) { c.end().EndProgram(); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    std::optional<uint16_t> error;
    hardware::FarPtr bios_timer;
    try {
      console::Console console(machine);
      bios_timer = machine.GetVector(firmware::kTimerVector);
      machine.RunUntil(kTick);
      console.tone().Beep(220, 1.0f);
      machine.RunUntil(2 * kTick + 5 * kFastPeriod);
      ASSERT_TRUE(machine.speaker().state().sounding());
      try {
        c.after_beep(console);
      } catch (const errors::RuntimeError& e) {
        error = e.number();
      }
      EXPECT_EQ(error, c.error);
      // An error leaves the tone playing; a duration of 0 stops it.
      EXPECT_EQ(console.tone().running(), error.has_value());
      EXPECT_EQ(machine.speaker().state().sounding(), error.has_value());
      if (!error) {
        EXPECT_EQ(machine.GetVector(firmware::kTimerVector), bios_timer);
      }
    } catch (const firmware::ProgramExit& exit) {
      EXPECT_EQ(exit.code, 0);
      EXPECT_FALSE(machine.speaker().state().sounding());
      EXPECT_EQ(machine.GetVector(firmware::kTimerVector), bios_timer);
    }
  }
}

}  // namespace
}  // namespace kn::presentation
