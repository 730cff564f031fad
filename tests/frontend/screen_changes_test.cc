// A viewer that draws again only the scan lines ScreenChanges gives keeps a
// frame equal to a full render at every poll point of whole runs: the
// change record misses nothing the program does to the screen (mode sets,
// the BIOS scroll, palettes, text, the page, the animation).
#include "frontend/render/screen_changes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/headless/virtual_host.h"
#include "frontend/keys/key_script.h"
#include "frontend/render/render.h"
#include "frontend/run/run_driver.h"
#include "presentation/run.h"
#include "support/programs.h"

namespace kn::frontend {
namespace {

class PartialViewer : public RunListener {
 public:
  void OnIdle(const pc::Machine& machine) override { Look(machine); }
  void OnExit(const pc::Machine& machine, int /*code*/) override { Look(machine); }

  int looks = 0;
  int mismatches = 0;
  int animation_looks = 0;  // looks that drew some lines but far from all

 private:
  void Look(const pc::Machine& machine) {
    ++looks;
    hardware::ScanLines lines = changes_.Take(machine);
    RenderPixels(machine, kept_, kRgbaLayout, lines);
    RenderRgba(machine, full_);
    int pixels = ScreenSizeOf(machine.vga()).pixels();
    if (!std::equal(kept_.begin(), kept_.begin() + pixels, full_.begin())) ++mismatches;
    int count = static_cast<int>(lines.count());
    if (count > 0 && count < 40) ++animation_looks;
  }

  ScreenChanges changes_;
  std::vector<Rgba> kept_ = std::vector<Rgba>(kMaxScreenWidth * kMaxScreenHeight);
  std::vector<Rgba> full_ = std::vector<Rgba>(kMaxScreenWidth * kMaxScreenHeight);
};

struct RunCase {
  const char* what;
  std::filesystem::path directory;  // where the pictures are
  int min_animation_looks;
};

TEST(ScreenChangesTest, DrawingTheChangedLinesKeepsTheWholeScreen) {
  const RunCase kCases[] = {
      // The grape's fall and roll: dozens of frames, each a band of the page.
      {"the whole presentation", test::BinDir(), 20},
      {"a run-time error: no pictures", "/nonexistent-directory", 0},
  };
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.what);
    auto recorders = std::make_unique<RunListeners>();
    auto viewer = std::make_unique<PartialViewer>();
    PartialViewer& seen = *viewer;
    recorders->Add(std::move(viewer));
    RunSettings settings;
    settings.machine.directory = c.directory;
    RunDriver driver(settings, std::move(recorders));
    VirtualHost host(driver, KeyScript(std::nullopt));
    driver.Run(host, presentation::Run);
    EXPECT_GE(seen.looks, 3);
    EXPECT_EQ(seen.mismatches, 0);
    EXPECT_GE(seen.animation_looks, c.min_animation_looks);
  }
}

}  // namespace
}  // namespace kn::frontend
