#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/sdl/pc_keyboard.h"

namespace kn::frontend::sdl {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int64_t kMs = 1'000'000;

TEST(SdlPcKeyboardTest, APressAndARelease) {
  PcKeyboard keyboard;
  EXPECT_EQ(keyboard.Press(SDL_SCANCODE_A, 0), Bytes({0x1E}));
  EXPECT_TRUE(keyboard.down(SDL_SCANCODE_A));
  EXPECT_EQ(keyboard.Press(SDL_SCANCODE_A, 10 * kMs), Bytes{});  // already down
  EXPECT_EQ(keyboard.Release(SDL_SCANCODE_A), Bytes({0x9E}));
  EXPECT_EQ(keyboard.Release(SDL_SCANCODE_A), Bytes{});  // already up
  EXPECT_EQ(keyboard.Press(SDL_SCANCODE_F13, 0), Bytes{});
}

TEST(SdlPcKeyboardTest, ModifiersHeldChooseWhatAKeySends) {
  PcKeyboard keyboard;
  keyboard.Press(SDL_SCANCODE_LSHIFT, 0);
  EXPECT_TRUE(keyboard.held().left_shift);
  EXPECT_EQ(keyboard.Press(SDL_SCANCODE_UP, 0), Bytes({0xE0, 0xAA, 0xE0, 0x48}));
  // Shift comes up first; the arrow still ends as it began.
  keyboard.Release(SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(keyboard.Release(SDL_SCANCODE_UP), Bytes({0xE0, 0xC8, 0xE0, 0x2A}));

  keyboard.Press(SDL_SCANCODE_RCTRL, 0);
  EXPECT_TRUE(keyboard.held().ctrl);
  EXPECT_EQ(keyboard.Press(SDL_SCANCODE_PAUSE, 0), Bytes({0xE0, 0x46, 0xE0, 0xC6}));
  EXPECT_EQ(keyboard.Release(SDL_SCANCODE_PAUSE), Bytes{});
}

TEST(SdlPcKeyboardTest, TheKeyPressedLastRepeatsAfterHalfASecondAtTenPointNinePerSecond) {
  PcKeyboard keyboard;
  keyboard.Press(SDL_SCANCODE_A, 0);
  EXPECT_EQ(keyboard.next_repeat_ns(), kTypematicDelayNs);
  EXPECT_EQ(keyboard.Repeat(499 * kMs), Bytes{});
  EXPECT_EQ(keyboard.Repeat(500 * kMs), Bytes({0x1E}));
  EXPECT_EQ(keyboard.Repeat(500 * kMs), Bytes{});
  EXPECT_EQ(keyboard.next_repeat_ns(), kTypematicDelayNs + kTypematicPeriodNs);
  // 10.9 a second: 109 repeats in the ten seconds after the first.
  int repeats = 0;
  for (int64_t t = 500 * kMs; t <= 10'500 * kMs; t += kMs) {
    repeats += keyboard.Repeat(t).empty() ? 0 : 1;
  }
  EXPECT_EQ(repeats, 109);

  // A second key takes the repeat over; the first one's release leaves it.
  keyboard.Press(SDL_SCANCODE_B, 20'000 * kMs);
  keyboard.Release(SDL_SCANCODE_A);
  EXPECT_EQ(keyboard.Repeat(20'500 * kMs), Bytes({0x30}));
  // Its own release ends it, even with another key still down.
  keyboard.Press(SDL_SCANCODE_C, 21'000 * kMs);
  keyboard.Release(SDL_SCANCODE_C);
  EXPECT_FALSE(keyboard.next_repeat_ns().has_value());
  EXPECT_EQ(keyboard.Repeat(30'000 * kMs), Bytes{});
}

TEST(SdlPcKeyboardTest, RepeatsMissedWhileBusyAreSkipped) {
  PcKeyboard keyboard;
  keyboard.Press(SDL_SCANCODE_SPACE, 0);
  int64_t late = kTypematicDelayNs + 10 * kTypematicPeriodNs + kMs;
  EXPECT_EQ(keyboard.Repeat(late), Bytes({0x39}));
  EXPECT_EQ(keyboard.Repeat(late), Bytes{});
  EXPECT_EQ(keyboard.next_repeat_ns(), kTypematicDelayNs + 11 * kTypematicPeriodNs);
}

TEST(SdlPcKeyboardTest, PauseNeverRepeats) {
  PcKeyboard keyboard;
  keyboard.Press(SDL_SCANCODE_PAUSE, 0);
  EXPECT_FALSE(keyboard.next_repeat_ns().has_value());
  EXPECT_EQ(keyboard.Repeat(kTypematicDelayNs), Bytes{});
}

TEST(SdlPcKeyboardTest, ReleaseAllLiftsEveryKeyDown) {
  PcKeyboard keyboard;
  keyboard.Press(SDL_SCANCODE_LALT, 0);
  keyboard.Press(SDL_SCANCODE_RIGHT, 0);
  Bytes released = keyboard.ReleaseAll();
  EXPECT_EQ(released.size(), 3u);
  EXPECT_NE(std::find(released.begin(), released.end(), 0xB8), released.end());
  EXPECT_FALSE(keyboard.down(SDL_SCANCODE_LALT));
  EXPECT_FALSE(keyboard.down(SDL_SCANCODE_RIGHT));
  EXPECT_FALSE(keyboard.next_repeat_ns().has_value());
}

}  // namespace
}  // namespace kn::frontend::sdl
