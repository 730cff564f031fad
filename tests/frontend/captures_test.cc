// What the window's capture keys make, driven headless through the run
// driver: recordings started and stopped during a run hold what happened in
// between; screenshots and recordings take the first free number and never
// replace a file.
#include "frontend/sdl/captures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "frontend/headless/virtual_host.h"
#include "frontend/keys/key_script.h"
#include "frontend/run/output_error.h"
#include "frontend/run/run_driver.h"
#include "presentation/run.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/scratch_dir.h"

namespace kn::frontend {
namespace {

using test::ReadText;
using test::ScratchDir;
using test::WriteText;

// The headless host, with a step of the test at every wait for a key.
class KeyWaitStepHost : public RunHost {
 public:
  using Step = std::function<void(pc::Machine&, int key_wait)>;
  KeyWaitStepHost(RunDriver& driver, Step step)
      : inner_(driver, KeyScript(std::nullopt)), step_(std::move(step)) {}

  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait,
                             bool key_wait_starts) override {
    if (key_wait_starts) step_(machine, ++key_waits_);
    return inner_.Idle(machine, wait, key_wait_starts);
  }

 private:
  VirtualHost inner_;
  Step step_;
  int key_waits_ = 0;
};

struct CaptureRun {
  std::string messages;
  int code = -1;
};

// The whole presentation, with captures into `directory`.
CaptureRun RunWithCaptures(const std::filesystem::path& directory,
                           const std::function<void(Captures&, pc::Machine&, int)>& step,
                           hardware::Speed speed = hardware::Speed::Instant()) {
  auto recorders = std::make_unique<RunListeners>();
  auto captures = std::make_unique<Captures>(directory);
  Captures& keys = *captures;
  recorders->Add(std::move(captures));
  RunSettings settings;
  settings.machine.directory = test::BinDir();
  settings.machine.speed = speed;
  RunDriver driver(settings, std::move(recorders));
  KeyWaitStepHost host(driver,
                       [&](pc::Machine& machine, int key_wait) { step(keys, machine, key_wait); });
  CaptureRun run;
  ::testing::internal::CaptureStderr();
  run.code = driver.Run(host, presentation::Run);
  run.messages = ::testing::internal::GetCapturedStderr();
  return run;
}

// Samples of a 16-bit mono WAV file louder than a whisper.
int LoudSamples(const std::string& wav) {
  int loud = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    auto sample =
        static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | static_cast<uint8_t>(wav[i + 1]) << 8);
    loud += sample > 1000 || sample < -1000;
  }
  return loud;
}

TEST(CapturesTest, RecordingsStartedAtThePageHoldTheAnimationAndTheTone) {
  ScratchDir dir;
  CaptureRun run =
      RunWithCaptures(dir.path(), [](Captures& captures, pc::Machine& machine, int key_wait) {
        if (key_wait != 2) return;  // the page
        captures.ToggleSound(machine);
        captures.ToggleVideo(machine);
      });
  EXPECT_EQ(run.code, 0);
  std::string wav = ReadText(dir / "kartolin-notes-001.wav");
  ASSERT_GT(wav.size(), 44u);
  // The tone of 56.6 ms at 44.1 kHz, and no other sound.
  EXPECT_NEAR(LoudSamples(wav), 2'496, 30);
  // From the page's wait to the end: the animation and the closing pause.
  EXPECT_NEAR(static_cast<double>(wav.size() - 44) / 2 / 44'100, 4.0, 0.3);
  std::string gif = ReadText(dir / "kartolin-notes-001.gif");
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  EXPECT_NE(run.messages.find("kartolin-notes: recording the sound into "), std::string::npos);
  EXPECT_NE(run.messages.find("kartolin-notes: wrote " + (dir / "kartolin-notes-001.gif").string() +
                              ": the screen over 4."),
            std::string::npos)
      << run.messages;
}

// While the program draws the page, machine time passes: the recording of
// the screen shows the page as it is drawn, as --gif does, not only the
// screens that wait for a key.
TEST(CapturesTest, ARecordingOfTheScreenShowsThePageAsItIsDrawn) {
  ScratchDir dir;
  CaptureRun run = RunWithCaptures(
      dir.path(),
      [](Captures& captures, pc::Machine& machine, int key_wait) {
        if (key_wait <= 2) captures.ToggleVideo(machine);  // from the title to the page
      },
      hardware::Speed::Reference());
  EXPECT_EQ(run.code, 0);
  std::smatch frames;
  ASSERT_TRUE(std::regex_search(run.messages, frames, std::regex(R"(, (\d+) frames)")))
      << run.messages;
  EXPECT_GT(std::stoi(frames[1]), 10) << run.messages;
}

TEST(CapturesTest, ARecordingStoppedAtTheTitleHoldsNoTone) {
  ScratchDir dir;
  CaptureRun run =
      RunWithCaptures(dir.path(), [](Captures& captures, pc::Machine& machine, int key_wait) {
        if (key_wait == 1) captures.ToggleSound(machine);  // on
        if (key_wait == 2) captures.ToggleSound(machine);  // off, before the tone
        if (key_wait == 2) captures.ToggleSound(machine);  // and a second one to the end
      });
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(LoudSamples(ReadText(dir / "kartolin-notes-001.wav")), 0);
  EXPECT_NEAR(LoudSamples(ReadText(dir / "kartolin-notes-002.wav")), 2'496, 30);
}

TEST(CapturesTest, NamesTakeTheFirstFreeNumberAndReplaceNothing) {
  ScratchDir dir;
  WriteText(dir / "kartolin-notes-001.png", "mine");
  WriteText(dir / "kartolin-notes-003.png", "mine too");
  WriteText(dir / "kartolin-notes-001.gif", "and this");
  CaptureRun run =
      RunWithCaptures(dir.path(), [](Captures& captures, pc::Machine& machine, int key_wait) {
        if (key_wait != 1) return;
        captures.SaveShot(machine);
        captures.SaveShot(machine);
        captures.ToggleVideo(machine);
        captures.ToggleVideo(machine);
      });
  EXPECT_EQ(ReadText(dir / "kartolin-notes-001.png"), "mine");
  EXPECT_EQ(ReadText(dir / "kartolin-notes-003.png"), "mine too");
  EXPECT_EQ(ReadText(dir / "kartolin-notes-001.gif"), "and this");
  EXPECT_EQ(ReadText(dir / "kartolin-notes-002.png").substr(1, 3), "PNG");
  EXPECT_EQ(ReadText(dir / "kartolin-notes-004.png").substr(1, 3), "PNG");
  EXPECT_EQ(ReadText(dir / "kartolin-notes-002.gif").substr(0, 6), "GIF89a");
}

TEST(CapturesTest, AMissingFolderIsMadeByTheFirstCapture) {
  ScratchDir dir;
  std::filesystem::path missing = dir / "Pictures" / "kartolin-notes";
  CaptureRun run =
      RunWithCaptures(missing, [](Captures& captures, pc::Machine& machine, int key_wait) {
        if (key_wait == 1) captures.SaveShot(machine);
      });
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(ReadText(missing / "kartolin-notes-001.png").substr(1, 3), "PNG");
  EXPECT_NE(
      run.messages.find("saved the screen as " + (missing / "kartolin-notes-001.png").string()),
      std::string::npos)
      << run.messages;
}

TEST(CapturesTest, AFolderThatCannotBeMadeIsSaidAndTheRunGoesOn) {
  ScratchDir dir;
  WriteText(dir / "file", "x");  // nothing can be made beneath a file, even by root
  std::filesystem::path below_a_file = dir / "file" / "captures";
  EXPECT_THROW(ReserveCaptureName(below_a_file, "png"), OutputError);
  CaptureRun run =
      RunWithCaptures(below_a_file, [](Captures& captures, pc::Machine& machine, int key_wait) {
        if (key_wait == 1) captures.SaveShot(machine);
      });
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.messages.find("kartolin-notes: cannot make " + below_a_file.string()),
            std::string::npos)
      << run.messages;
}

// A capture is named by its full path, whatever folder was given.
TEST(CapturesTest, MessagesNameTheFullPath) {
  ScratchDir dir;
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  CaptureRun run = RunWithCaptures(".", [](Captures& captures, pc::Machine& machine, int key_wait) {
    if (key_wait == 1) captures.SaveShot(machine);
  });
  std::filesystem::current_path(before);
  EXPECT_NE(
      run.messages.find("saved the screen as " + (dir / "kartolin-notes-001.png").string() + "\n"),
      std::string::npos)
      << run.messages;
}

TEST(CapturesTest, NoNameIsLeftAfterTheLast) {
  ScratchDir dir;
  for (int i = 1; i <= kMaxCaptures; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "kartolin-notes-%03d.wav", i);
    WriteText(dir / name, "");
  }
  try {
    ReserveCaptureName(dir.path(), "wav");
    ADD_FAILURE() << "a name was found";
  } catch (const OutputError& e) {
    EXPECT_NE(std::string(e.what()).find("kartolin-notes-001.wav to -999.wav exist"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace kn::frontend
