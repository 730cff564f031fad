#include "frontend/real_time/frame_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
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
