// The GIF recorder: delays that add up, frames only when the screen changed,
// both screens on one 720x480 canvas, exact colours, looping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "console/palette.h"
#include "files/file_error.h"
#include "frontend/record/gif_recorder.h"
#include "frontend/run/output_error.h"
#include "frontend_test_support.h"
#include "pc/machine.h"

namespace kn::frontend {
namespace {

inline constexpr hardware::MachineTime kTick = hardware::kClocksPerTick;

TEST(CentisecondClockTest, DelaysAddUpToTheMachineTime) {
  CentisecondClock clock;
  uint64_t total = 0;
  for (uint64_t k = 1; k <= 200; ++k) {
    uint64_t delay = clock.DelayUntil(k * kTick);  // 5.4925 cs each
    EXPECT_TRUE(delay == 5 || delay == 6) << k;
    total += delay;
    ASSERT_EQ(total, static_cast<uint64_t>(
                         std::llround(static_cast<double>(k * kTick) * 100.0 / hardware::kPitHz)));
  }
}

TEST(CentisecondClockTest, ShortFramesCarryTheirTime) {
  CentisecondClock clock(1'000);
  EXPECT_EQ(clock.DelayUntil(1'000), 0u);
  EXPECT_EQ(clock.DelayUntil(1'000 + 5'000), 0u);   // 0.42 cs
  EXPECT_EQ(clock.DelayUntil(1'000 + 10'000), 1u);  // 0.84 cs in all
  EXPECT_EQ(clock.DelayUntil(1'000 + 11'931'800), 999u);
  EXPECT_EQ(clock.DelayUntil(500), 0u);  // time never runs back
}

class GifRecorderTest : public ::testing::Test {
 protected:
  void PutPixel(int x, int y, uint8_t colour) {
    for (int p = 0; p < 4; ++p) {
      machine_.vga().PokePlane(
          p, static_cast<uint16_t>(y * 80 + x / 8),
          (colour >> p) & 1 ? static_cast<uint8_t>(0x80 >> (x % 8)) : uint8_t{0});
    }
  }

  testing::ScratchDir dir_;
  pc::Machine machine_;
};

TEST_F(GifRecorderTest, FramesOfTheRun) {
  std::filesystem::path path = dir_ / "run.gif";
  {
    GifRecorder gif(path);
    gif.OnIdle(machine_);  // the blank text screen at 0
    machine_.RunUntil(10 * kTick);
    gif.OnIdle(machine_);  // nothing changed: no frame
    machine_.memory().Write8(hardware::kTextMemoryStart + 2 * (80 * 2 + 3), 0xDB);  // row 2, col 3
    gif.OnIdle(machine_);
    machine_.RunUntil(20 * kTick);
    machine_.video().SetMode(firmware::kBiosModePlanar);
    gif.OnIdle(machine_);  // the page, shown for 100 clocks only
    machine_.RunUntil(20 * kTick + 100);
    PutPixel(5, 7, 14);
    gif.OnIdle(machine_);
    machine_.RunUntil(30 * kTick);
    gif.OnExit(machine_, 0);
    EXPECT_EQ(gif.frames_written(), 3);
  }

  testing::Gif gif(path);
  ASSERT_NE(gif.file, nullptr);
  EXPECT_EQ(gif.file->SWidth, 720);
  EXPECT_EQ(gif.file->SHeight, 480);
  ASSERT_EQ(gif.file->ImageCount, 3);
  // 10 ticks = 54.9 cs; 20 ticks = 109.9 cs; 30 ticks = 164.8 cs, and 2 s to end on.
  EXPECT_EQ(gif.delay(0), 55);
  EXPECT_EQ(gif.delay(1), 55);
  EXPECT_EQ(gif.delay(2), 55 + kLastFrameCentiseconds);

  // The first frame is the whole canvas: text centred, 40 lines above and below.
  const SavedImage& first = gif.image(0);
  EXPECT_EQ(first.ImageDesc.Width, 720);
  EXPECT_EQ(first.ImageDesc.Height, 480);
  ColorMapObject* map = gif.file->SColorMap;
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->ColorCount, 256);
  EXPECT_EQ(map->Colors[7].Red, 170);
  EXPECT_EQ(map->Colors[0x3F].Green, 255);
  auto pixel = [](const SavedImage& image, int x, int y) {
    return image
        .RasterBits[(y - image.ImageDesc.Top) * image.ImageDesc.Width + (x - image.ImageDesc.Left)];
  };
  EXPECT_EQ(pixel(first, 0, 0), 0);  // the border: overscan 0
  // Loops forever: NETSCAPE2.0 before the first image.
  bool loops = false;
  for (int i = 0; i < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
      loops = true;
    }
  }
  EXPECT_TRUE(loops);

  // The second frame holds only the changed cell, at its place on the canvas.
  const GifImageDesc& cell = gif.image(1).ImageDesc;
  EXPECT_EQ(cell.Left, 3 * 9);
  EXPECT_EQ(cell.Top, 40 + 2 * 16);
  EXPECT_EQ(cell.Width, 9);
  EXPECT_EQ(cell.Height, 16);
  EXPECT_EQ(pixel(gif.image(1), 3 * 9, 40 + 2 * 16 + 8), 0x07);  // light grey block

  // The page, 40 columns in, with the pixel in DAC colour 14.
  EXPECT_EQ(pixel(gif.image(2), 40 + 5, 7), machine_.vga().attribute().palette[14]);
}

TEST_F(GifRecorderTest, PaletteChangeGivesAFullFrameWithItsColours) {
  std::filesystem::path path = dir_ / "palette.gif";
  {
    GifRecorder gif(path);
    gif.OnIdle(machine_);
    machine_.RunUntil(kTick);
    machine_.vga().SetDac(0, formats::Rgb6{0, 0, 63});  // the background turns blue
    gif.OnIdle(machine_);
    machine_.RunUntil(2 * kTick);
    gif.OnExit(machine_, 0);
  }
  testing::Gif gif(path);
  ASSERT_EQ(gif.file->ImageCount, 2);
  const SavedImage& second = gif.image(1);
  EXPECT_EQ(second.ImageDesc.Width, 720);
  EXPECT_EQ(second.ImageDesc.Height, 480);
  ASSERT_NE(second.ImageDesc.ColorMap, nullptr);
  EXPECT_EQ(second.ImageDesc.ColorMap->Colors[0].Blue, 255);
  EXPECT_EQ(gif.file->SColorMap->Colors[0].Blue, 0);
}

TEST_F(GifRecorderTest, UnwritablePathFails) {
  EXPECT_THROW(GifRecorder(dir_ / "missing" / "x.gif"), files::FileError);
}

}  // namespace
}  // namespace kn::frontend
