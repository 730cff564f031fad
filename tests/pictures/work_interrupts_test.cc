// The work of the kit, the blit, the video BIOS and DOS on the period PC:
// each takes machine time, and an interrupt that falls due in the middle of
// it is taken before the work is done, within a fifth of a millisecond, as
// on a PC it would be between two instructions; the handlers leave video
// memory and the VGA's registers as the work alone leaves them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/graphics_window.h"
#include "firmware/bios_timer.h"
#include "firmware/bios_video.h"
#include "firmware/keyboard_layout.h"
#include "hardware/ports.h"
#include "pc/machine.h"
#include "pictures/picture_array.h"
#include "pictures/put_image.h"
#include "planar/draw_line.h"
#include "planar/graphics_text.h"
#include "planar/kit_test_support.h"
#include "planar/latch_copy.h"
#include "support/files.h"
#include "support/page.h"
#include "support/scan_codes.h"
#include "support/scratch_dir.h"

namespace kn::pictures {
namespace {

using hardware::MachineTime;
using hardware::Speed;

// A fifth of a millisecond of machine time.
constexpr MachineTime kLatest = hardware::kPitHz / 5'000;

// Everything the work can leave behind in the VGA.
struct VgaState {
  test::Planes planes;
  hardware::SequencerRegisters sequencer;
  hardware::GraphicsRegisters graphics;
  uint32_t latches;
  friend bool operator==(const VgaState& a, const VgaState& b) {
    return a.planes == b.planes && a.sequencer.reg == b.sequencer.reg &&
           a.graphics.reg == b.graphics.reg && a.latches == b.latches;
  }
};

VgaState StateOf(const hardware::Vga& vga) {
  return {test::PlanesOf(vga), vga.sequencer(), vga.graphics(), vga.latches()};
}

// A picture of 200 x 100 pixels in the data segment, past the six arrays.
constexpr PictureArray kPicture{kDataSegment, 0x8000, 0x8000};

void WritePicture(pc::Machine& machine) {
  const uint32_t base = kPicture.address().Linear();
  machine.memory().Write16(base, 200);
  machine.memory().Write16(base + 2, 100);
  for (uint32_t i = 0; i < 4u * 100 * 25; ++i) {
    machine.memory().Write8(base + 4 + i, static_cast<uint8_t>(i * 37 + 11));
  }
}

struct WorkCase {
  std::string name;
  std::function<void(pc::Machine&)> work;  // in mode 12h, from the default register state
  MachineTime at_least;                    // how long it takes on the period PC
};

class WorkInterruptsTest : public testing::TestWithParam<WorkCase> {
 protected:
  // The work on a machine of this speed in mode 12h; a key pressed at
  // `key_at` after the work begins. Returns the work's time.
  MachineTime RunWork(pc::Machine& machine, std::optional<MachineTime> key_at) {
    machine.video().SetMode(firmware::kBiosModePlanar);
    WritePicture(machine);
    // The sound driver's fast timer: an IRQ0 every 2,048 clocks as well.
    machine.Out8(hardware::ports::kPitChannel0, 0x00);
    machine.Out8(hardware::ports::kPitChannel0, 0x08);
    machine.RunUntil(machine.now() + hardware::kClocksPerTick);
    hardware::FarPtr bios = machine.GetVector(firmware::kKeyboardVector);
    machine.SetVector(firmware::kKeyboardVector, machine.InstallHandler([&machine, bios, this] {
      key_handled_ = machine.now();
      machine.CallFar(bios);
    }));
    start_ = machine.now();
    if (key_at) machine.keyboard_controller().Send(test::kLetterA, start_ + *key_at);
    GetParam().work(machine);
    return machine.now() - start_;
  }

  test::ScratchDir dir_;
  MachineTime start_ = 0;
  std::optional<MachineTime> key_handled_;  // when the keyboard's interrupt came
};

TEST_P(WorkInterruptsTest, InterruptsComeInMidWorkAndLeaveItsResultAlone) {
  const std::vector<uint8_t> data(12'000, 0x5A);
  test::WriteBytes(dir_ / "DATA.BIN", data);
  pc::Machine instant(pc::MachineConfig{.directory = dir_.path()});
  RunWork(instant, std::nullopt);
  const VgaState alone = StateOf(instant.vga());

  pc::Machine period(pc::MachineConfig{.speed = Speed::Reference(), .directory = dir_.path()});
  const MachineTime took = RunWork(period, std::nullopt);
  EXPECT_GE(took, GetParam().at_least);
  EXPECT_TRUE(StateOf(period.vga()) == alone)
      << "the period PC's work differs from the instant one's";

  pc::Machine keyed(pc::MachineConfig{.speed = Speed::Reference(), .directory = dir_.path()});
  const MachineTime keyed_took = RunWork(keyed, took / 2);
  ASSERT_TRUE(key_handled_) << "the key's interrupt waited past the work";
  const MachineTime handled = *key_handled_ - start_;
  EXPECT_GE(handled, took / 2);
  EXPECT_LE(handled, took / 2 + kLatest);
  EXPECT_LT(handled, keyed_took);
  EXPECT_EQ(keyed.keyboard().waiting(), 1);
  EXPECT_TRUE(StateOf(keyed.vga()) == alone) << "the interrupts changed what the work did";
}

// The times are those of the reference PC, a little under the model's own.
INSTANTIATE_TEST_SUITE_P(
    Work, WorkInterruptsTest,
    testing::Values(
        WorkCase{"TextOfSixtyCharacters",
                 [](pc::Machine& m) {
                   std::string text;
                   for (int i = 0; i < 60; ++i) text += static_cast<char>('A' + i % 26);
                   planar::GraphicsText(m, planar::kDisplay, 5, 11,
                                        kit_test::PutText(m, text, {kDataSegment, 0x7000}), 0x010F);
                 },
                 hardware::kPitHz / 200},  // 5 ms
        WorkCase{"PictureOf200By100",
                 [](pc::Machine& m) {
                   PutImage(m, console::GraphicsWindow{.graphics_mode = true}, 13, 17, kPicture,
                            kActionReplace);
                 },
                 hardware::kPitHz / 100},  // 10 ms
        WorkCase{"PageFrame", [](pc::Machine& m) { planar::DrawBox(m, 1, 1, 639, 479, 4); },
                 hardware::kPitHz / 500},  // 2 ms
        WorkCase{"BlockOf40By200",
                 [](pc::Machine& m) {
                   planar::LatchCopy(m, planar::kDisplay, 10, 100, 40, 200, 0xAA00,
                                     planar::LatchDirection::kCapture);
                 },
                 hardware::kPitHz / 200},
        WorkCase{"ModeSet", [](pc::Machine& m) { m.video().SetMode(firmware::kBiosModePlanar); },
                 hardware::kPitHz / 50},  // 20 ms
        WorkCase{"DiskRead",
                 [](pc::Machine& m) {
                   firmware::DosResult<uint16_t> file = m.dos().Open("DATA.BIN", 0);
                   ASSERT_TRUE(file.ok());
                   EXPECT_EQ(m.dos().Read(file.value, {0x3000, 0}, 12'000).value, 12'000);
                   m.dos().Close(file.value);
                 },
                 hardware::kPitHz / 20}),  // 50 ms: a seek, half a turn, 24 sectors
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kn::pictures
