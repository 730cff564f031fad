// The grape drop: the block and its background patch live in video memory
// beyond the visible page and are moved with latch copies, paced by ticks.
#include "presentation/grape.h"

#include <cstdint>

#include "firmware/bios_data_area.h"
#include "planar/latch_copy.h"
#include "planar/read_ticks.h"

namespace kn::presentation {
namespace {

// The stores beyond the visible page, as segments inside the window.
inline constexpr uint16_t kGrapeStore = 0xAA00;  // 40,960 bytes into each plane
inline constexpr uint16_t kPatchStore = 0xAA28;  // 41,600 bytes into each plane

inline constexpr planar::LatchDirection kCapture = planar::LatchDirection::kCapture;
inline constexpr planar::LatchDirection kPutBack = planar::LatchDirection::kPutBack;

// Every copy moves one byte column by 12 scan lines.
inline constexpr uint16_t kBlockWidth = 1;
inline constexpr uint16_t kBlockHeight = 12;

struct BlockPlace {
  int16_t column;  // byte column, 8 pixels
  int16_t y;       // top scan line
};
inline constexpr BlockPlace kBlankPatch = {4, 90};  // between the frame and the grapes
inline constexpr BlockPlace kGrape = {7, 90};       // one grape of the bunch

// The fall: from the grape's place, speeding up, until it is below this line.
inline constexpr int16_t kFallStartStep = 1;
inline constexpr int16_t kFallAcceleration = 2;
inline constexpr int16_t kFallEnd = 463;
inline constexpr int32_t kFrameTicks = 1;

// The landing and the roll.
inline constexpr int16_t kLastFallY = 489;
inline constexpr BlockPlace kLanding = {9, 457};
inline constexpr BlockPlace kLandingPatch = {9, 460};
inline constexpr int32_t kLandingTicks = 6;
inline constexpr uint16_t kToneHz = 220;
inline constexpr float kToneTicks = 1.0f;
inline constexpr int16_t kRollRow = 463;
inline constexpr int16_t kRollStart = 10;
inline constexpr int16_t kRollEnd = 16;
inline constexpr int32_t kRollTicks = 2;

inline constexpr int32_t kFinalPauseSeconds = 2;

// The addresses of the two calls that raise an error on a bad argument
// (the script's arguments are good): the tone and the last clear.
inline constexpr errors::CallSite kToneCall = {kGrapeSegment, 0x0065};
inline constexpr errors::CallSite kClearCall = {kGrapeSegment, 0x0075};

void Copy(pc::Machine& machine, int16_t column, int16_t y, uint16_t store,
          planar::LatchDirection direction) {
  planar::LatchCopy(machine, planar::kDisplay, static_cast<uint16_t>(column),
                    static_cast<uint16_t>(y), kBlockWidth, kBlockHeight, store, direction);
}

}  // namespace

void WaitTicks(pc::Machine& machine, int32_t ticks) {
  int32_t start = planar::ReadTicks(machine);
  int32_t target = start + ticks;
  int32_t now = planar::ReadTicks(machine);
  while (now < target) {
    machine.Wait(hardware::WaitKind::kTime);
    int32_t previous = now;
    now = planar::ReadTicks(machine);
    // At midnight the count returns to 0; a day's ticks come off the target
    // so the wait still ends `ticks` steps after it began.
    if (now < previous) target -= static_cast<int32_t>(firmware::kTicksPerDay);
  }
}

void GrapeDropAndExit(const Script& script) {
  pc::Machine& machine = script.machine;

  // 1. Capture the blank patch and the grape, before any key is awaited.
  Copy(machine, kBlankPatch.column, kBlankPatch.y, kPatchStore, kCapture);
  Copy(machine, kGrape.column, kGrape.y, kGrapeStore, kCapture);

  // 2. Wait for a key; any key starts the animation.
  console::KeyString key;
  do {
    key = script.keys.ReadKey();
  } while (console::CompareStrings(key, "") == std::strong_ordering::equal);

  // 3. Fall: patch over the old place, grape at the new one, one tick a frame.
  int16_t y = kGrape.y;
  int16_t step = kFallStartStep;
  while (y < kFallEnd) {
    Copy(machine, kGrape.column, y, kPatchStore, kPutBack);
    step = static_cast<int16_t>(step + kFallAcceleration);
    y = static_cast<int16_t>(y + step);
    Copy(machine, kGrape.column, y, kGrapeStore, kPutBack);
    WaitTicks(machine, kFrameTicks);
  }

  // 4. Landing: the last fall place is wiped out of sight, the tone starts,
  // the grape lands; the patch then goes three rows lower than the grape.
  Copy(machine, kGrape.column, kLastFallY, kPatchStore, kPutBack);
  script.tone.Beep(kToneHz, kToneTicks, kToneCall);
  Copy(machine, kLanding.column, kLanding.y, kGrapeStore, kPutBack);
  WaitTicks(machine, kLandingTicks);
  Copy(machine, kLandingPatch.column, kLandingPatch.y, kPatchStore, kPutBack);

  // 5. Roll six byte columns to the right.
  int16_t column = kRollStart;
  while (column < kRollEnd) {
    Copy(machine, column, kRollRow, kPatchStore, kPutBack);
    ++column;
    Copy(machine, column, kRollRow, kGrapeStore, kPutBack);
    WaitTicks(machine, kRollTicks);
  }

  // 6. The end.
  script.keys.Pause(kFinalPauseSeconds);
  script.screen.ClearScreen(console::kWholeScreen, kClearCall);
  script.end.EndProgram();
}

}  // namespace kn::presentation
