// The rule that lets the window sleep through the timer's ticks at a wait
// for a key: a whole run in which every such wait jumps over its ticks at
// once gives the same log, GIF and WAV, byte for byte, as the same run taken
// tick by tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "frontend/keys/pc_keys.h"
#include "frontend/record/event_log.h"
#include "frontend/record/gif_recorder.h"
#include "frontend/record/wav_file.h"
#include "frontend/run/key_wait.h"
#include "frontend/run/run_driver.h"
#include "presentation/run.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/scratch_dir.h"

namespace kn::frontend {
namespace {

using hardware::MachineTime;

// A reader's three seconds after each wait for a key starts.
inline constexpr MachineTime kReadingClocks = 54 * MachineTime{hardware::kClocksPerTick};

// Types Space a reader's time after each wait for a key starts. Tick by
// tick, or, where TicksCanWait allows, straight to the key's time.
class ReaderHost : public RunHost {
 public:
  ReaderHost(RunDriver& driver, bool jump) : driver_(driver), jump_(jump) {}

  MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait, bool key_wait_starts) override {
    if (key_wait_starts) due_ = wait.now + kReadingClocks;
    if (due_ && wait.now >= *due_) {
      driver_.PressKey("Space", StrokesOf(PcKeyNamed("Space")).PressAndRelease(), wait.now);
      due_.reset();
    }
    if (IsFirstLook(wait)) return wait.now;
    MachineTime next = machine.NextEventTime();
    if (!due_) return next;
    if (jump_ && TicksCanWait(machine, wait, driver_.key_wait())) {
      ++jumps;
      return *due_;
    }
    return std::min(next, *due_);
  }

  int jumps = 0;

 private:
  RunDriver& driver_;
  bool jump_;
  std::optional<MachineTime> due_;
};

int RunInto(const std::filesystem::path& dir, bool jump) {
  auto recorders = std::make_unique<RunListeners>();
  recorders->Add(std::make_unique<EventLog>(
      dir / "run.log", PictureFolder{test::BinDir(), PictureFolderWhy::kDirOption}));
  recorders->Add(std::make_unique<GifRecorder>(dir / "run.gif"));
  recorders->Add(std::make_unique<WavRecorder>(dir / "run.wav"));
  RunSettings settings;
  settings.machine.directory = test::BinDir();
  RunDriver driver(settings, std::move(recorders));
  ReaderHost host(driver, jump);
  EXPECT_EQ(driver.Run(host, presentation::Run), 0);
  return host.jumps;
}

TEST(TicksCanWaitTest, JumpingOverTheTicksOfAWaitForAKeyChangesNothing) {
  test::ScratchDir dir;
  std::filesystem::create_directories(dir / "ticks");
  std::filesystem::create_directories(dir / "jumps");
  EXPECT_EQ(RunInto(dir / "ticks", false), 0);
  // The title's key wait and the page's poll for a key, at least.
  EXPECT_GE(RunInto(dir / "jumps", true), 2);
  for (const char* file : {"run.log", "run.gif", "run.wav"}) {
    SCOPED_TRACE(file);
    std::string ticks = test::ReadText(dir / "ticks" / file);
    EXPECT_GT(ticks.size(), 100u);
    EXPECT_TRUE(ticks == test::ReadText(dir / "jumps" / file));
  }
}

}  // namespace
}  // namespace kn::frontend
