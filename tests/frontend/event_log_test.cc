// The event log as the recorders' calls and the machine's speaker make it.
#include "frontend/record/event_log.h"

#include <gtest/gtest.h>

#include "frontend_test_support.h"
#include "hardware/ports.h"
#include "pc/machine.h"

namespace kn::frontend {
namespace {

inline constexpr hardware::MachineTime kTick = hardware::kClocksPerTick;

void StartTone(pc::Machine& machine, uint16_t divisor) {
  machine.Out8(hardware::ports::kPitControl, 0xB6);  // channel 2, low then high byte, mode 3
  machine.Out8(hardware::ports::kPitChannel2, static_cast<uint8_t>(divisor));
  machine.Out8(hardware::ports::kPitChannel2, static_cast<uint8_t>(divisor >> 8));
  machine.Out8(hardware::ports::kSystemControl, 0x03);
}

TEST(EventLogTest, EventsInTimeOrderOneObjectALine) {
  testing::ScratchDir dir;
  pc::Machine machine;
  EventLog log(dir / "run.jsonl", {"/opt/kn/share/kartolin-notes", PictureFolderWhy::kInstalled});
  log.OnIdle(machine);  // text, as after power-on: nothing to say
  log.OnLoadStart(machine, "T1.BAX");
  machine.RunUntil(kTick / 4);
  log.OnLoadEnd(machine, "T1.BAX");
  machine.RunUntil(2 * kTick);
  machine.video().SetMode(firmware::kBiosModePlanar);
  log.OnWork(machine);  // the mode, told while the program works
  log.OnIdle(machine);  // still the page
  log.OnKeyFlush(machine, 2);
  log.OnKeyWait(machine);
  log.OnKey(machine, "Space", 2 * kTick + kTick / 2);
  machine.RunUntil(3 * kTick);
  StartTone(machine, 5'423);
  machine.RunUntil(3 * kTick + 33 * 2'048);
  machine.Out8(hardware::ports::kSystemControl, 0x00);
  log.OnRuntimeError(machine, 53, "1000:0046", "T1.BAX");
  machine.RunUntil(5 * kTick);
  machine.video().SetMode(firmware::kBiosModeText);
  log.OnExit(machine, 255);

  EXPECT_EQ(
      test::ReadText(dir / "run.jsonl"),
      R"({"tick":0,"event":"pictures","folder":"/opt/kn/share/kartolin-notes","why":"installed"}
{"tick":0,"event":"load-start","file":"T1.BAX"}
{"tick":0.25,"event":"load-end","file":"T1.BAX"}
{"tick":2,"event":"mode","mode":12}
{"tick":2,"event":"key-flush","discarded":2}
{"tick":2,"event":"key-wait"}
{"tick":2.5,"event":"key","name":"Space"}
{"tick":3,"event":"tone","hz":220.02,"ms":56.6}
{"tick":4.031,"event":"error","number":53,"address":"1000:0046","file":"T1.BAX"}
{"tick":5,"event":"mode","mode":0}
{"tick":5,"event":"exit","code":255}
)");
}

TEST(EventLogTest, ToneStillSoundingIsCutAtTheEnd) {
  testing::ScratchDir dir;
  pc::Machine machine;
  // A folder given relative is logged whole.
  EventLog log(dir / "run.jsonl", {"pictures/", PictureFolderWhy::kDirOption});
  StartTone(machine, 1'193);  // about 1 kHz
  machine.RunUntil(1'193'180 / 10);
  log.OnExit(machine, 0);
  std::vector<std::string> lines = testing::Lines(test::ReadText(dir / "run.jsonl"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], R"({"tick":0,"event":"pictures","folder":")" +
                          (std::filesystem::current_path() / "pictures").string() +
                          R"(","why":"--dir"})");
  EXPECT_EQ(lines[1], R"({"tick":0,"event":"tone","hz":1000.15,"ms":100.0})");
  EXPECT_EQ(lines[2], R"({"tick":1.821,"event":"exit","code":0})");
}

}  // namespace
}  // namespace kn::frontend
