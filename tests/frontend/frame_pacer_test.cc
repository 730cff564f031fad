#include "frontend/real_time/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kn::frontend {
namespace {

constexpr int64_t kRefresh = 16'000'000;  // a 62.5 Hz display, in ns

// One step of a run: whether the screen has changed since the frame on
// show, at a time, and whether the pacer lets it be shown then.
struct Step {
  int64_t now;
  bool changed;
  bool invalidate;  // the window asks to be drawn first
  bool presents;
};

struct PacingCase {
  const char* what;
  std::vector<Step> steps;
};

const PacingCase kCases[] = {
    {"the first frame is shown at once", {{0, false, false, true}, {1, false, false, false}}},
    {"an unchanged screen is not shown again",
     {{0, true, false, true},
      {kRefresh, false, false, false},
      {100 * kRefresh, false, false, false}}},
    {"a change waits for the next refresh, then shows",
     {{0, true, false, true},
      {kRefresh / 2, true, false, false},
      {kRefresh - 1, true, false, false},
      {kRefresh, true, false, true}}},
    {"many changes within a refresh are one frame",
     {{0, true, false, true},
      {1'000, true, false, false},
      {2'000, true, false, false},
      {kRefresh + 5, true, false, true},
      {kRefresh + 6, false, false, false}}},
    {"a change long after the last frame shows at once",
     {{0, true, false, true}, {50 * kRefresh, true, false, true}}},
    {"the window asking to be drawn shows the same screen again",
     {{0, true, false, true}, {kRefresh, false, true, true}, {2 * kRefresh, false, false, false}}},
};

TEST(FramePacerTest, PresentsAChangeWithinOneRefreshAndAtMostOnceARefresh) {
  for (const PacingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(kRefresh);
    for (const Step& step : c.steps) {
      if (step.invalidate) pacer.Invalidate();
      bool presents = pacer.ShouldPresent(step.changed, step.now);
      EXPECT_EQ(presents, step.presents) << "at " << step.now;
      if (presents) pacer.Presented(step.now);
    }
  }
}

// The first frame waits for a picture, as the window's host asks: a frame
// due while the screen is blank is held back, unless the pacer says a blank
// screen is shown by now.
struct OpeningStep {
  int64_t now;
  bool changed;
  bool blank;
  bool shown;
};

struct OpeningCase {
  const char* what;
  std::vector<OpeningStep> steps;
};

const OpeningCase kOpeningCases[] = {
    {"a screen with a picture at once is the first frame",
     {{0, true, false, true}, {1, false, false, false}}},
    {"a blank screen waits; the first picture is shown as soon as it comes",
     {{0, true, true, false},
      {1'000, false, true, false},
      {2'000'000, true, true, false},
      {2'000'100, true, false, true},
      {2'000'200, true, false, false}}},
    {"a screen blank for the whole wait is shown blank at its end",
     {{5, true, true, false},
      {kPictureWaitNs, false, true, false},
      {kPictureWaitNs + 5, false, true, true},
      {kPictureWaitNs + 6, false, true, false}}},
    {"once a frame is on show, a blank screen is shown as any other",
     {{0, true, false, true}, {kRefresh, true, true, true}}},
};

TEST(FramePacerTest, HoldsABlankFirstFrameUntilAPictureOrTheEndOfItsWait) {
  for (const OpeningCase& c : kOpeningCases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(kRefresh);
    for (const OpeningStep& step : c.steps) {
      bool shown = false;
      if (pacer.ShouldPresent(step.changed, step.now)) {
        shown = !step.blank || pacer.ShowsBlank(step.now);
        if (shown) {
          pacer.Presented(step.now);
        } else {
          pacer.Held(step.now);
        }
      }
      EXPECT_EQ(shown, step.shown) << "at " << step.now;
    }
  }
}

TEST(FramePacerTest, WakesAHeldFirstFrameAtTheEndOfItsWait) {
  FramePacer pacer(kRefresh);
  pacer.Held(1'000);
  EXPECT_EQ(pacer.NextPresentNs(false), 1'000 + kPictureWaitNs);
  EXPECT_EQ(pacer.NextPresentNs(true), std::numeric_limits<int64_t>::min());
}

TEST(FramePacerTest, SaysWhenTheNextFrameMayBeShown) {
  FramePacer pacer(kRefresh);
  pacer.Presented(1'000);
  EXPECT_FALSE(pacer.NextPresentNs(false).has_value());  // up to date: nothing to wake for
  EXPECT_EQ(pacer.NextPresentNs(true), 1'000 + kRefresh);
  pacer.Invalidate();
  EXPECT_EQ(pacer.NextPresentNs(false), 1'000 + kRefresh);
}

}  // namespace
}  // namespace kn::frontend
