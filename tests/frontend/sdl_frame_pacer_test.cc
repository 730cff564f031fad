#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/sdl/frame_pacer.h"

namespace kn::frontend::sdl {
namespace {

constexpr int64_t kRefresh = 16'000'000;  // a 62.5 Hz display, in ns

// One step of a run: the screen's generation at a time, and whether the
// pacer lets it be shown then.
struct Step {
  int64_t now;
  uint64_t generation;
  bool invalidate;  // the window asks to be drawn first
  bool presents;
};

struct PacingCase {
  const char* what;
  std::vector<Step> steps;
};

const PacingCase kCases[] = {
    {"the first frame is shown at once", {{0, 0, false, true}, {1, 0, false, false}}},
    {"an unchanged screen is not shown again",
     {{0, 7, false, true}, {kRefresh, 7, false, false}, {100 * kRefresh, 7, false, false}}},
    {"a change waits for the next refresh, then shows",
     {{0, 1, false, true},
      {kRefresh / 2, 2, false, false},
      {kRefresh - 1, 2, false, false},
      {kRefresh, 2, false, true}}},
    {"many changes within a refresh are one frame",
     {{0, 1, false, true},
      {1'000, 2, false, false},
      {2'000, 3, false, false},
      {kRefresh + 5, 9, false, true},
      {kRefresh + 6, 9, false, false}}},
    {"a change long after the last frame shows at once",
     {{0, 1, false, true}, {50 * kRefresh, 2, false, true}}},
    {"the window asking to be drawn shows the same screen again",
     {{0, 1, false, true}, {kRefresh, 1, true, true}, {2 * kRefresh, 1, false, false}}},
};

TEST(SdlFramePacerTest, PresentsAChangeWithinOneRefreshAndAtMostOnceARefresh) {
  for (const PacingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(kRefresh);
    for (const Step& step : c.steps) {
      if (step.invalidate) pacer.Invalidate();
      bool presents = pacer.ShouldPresent(step.generation, step.now);
      EXPECT_EQ(presents, step.presents) << "at " << step.now;
      if (presents) pacer.Presented(step.generation, step.now);
    }
  }
}

TEST(SdlFramePacerTest, SaysWhenTheNextFrameMayBeShown) {
  FramePacer pacer(kRefresh);
  pacer.Presented(4, 1'000);
  EXPECT_FALSE(pacer.NextPresentNs(4).has_value());  // up to date: nothing to wake for
  EXPECT_EQ(pacer.NextPresentNs(5), 1'000 + kRefresh);
  pacer.Invalidate();
  EXPECT_EQ(pacer.NextPresentNs(4), 1'000 + kRefresh);
}

}  // namespace
}  // namespace kn::frontend::sdl
