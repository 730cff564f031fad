// The scan lines each kit routine leaves marked as changed in the VGA, which
// is all that a window or a recording converts again after it.
#include <gtest/gtest.h>

#include <functional>

#include "planar/draw_line.h"
#include "planar/graphics_text.h"
#include "planar/kit_test_support.h"
#include "planar/latch_copy.h"
#include "support/scan_lines.h"

namespace kn::planar {
namespace {

constexpr uint16_t kStore = 0xAA00;  // off the page
constexpr uint16_t kRed = 4;
constexpr uint16_t kYellowOnBlue = 0x010E;

struct RoutineCase {
  const char* what;
  std::function<void(pc::Machine&)> before;  // not counted
  std::function<void(pc::Machine&)> routine;
  const char* lines;
};

const RoutineCase kCases[] = {
    {"the page's frame", {}, [](pc::Machine& m) { DrawBox(m, 1, 1, 639, 479, kRed); }, "1-479"},
    {"a box", {}, [](pc::Machine& m) { DrawBox(m, 100, 50, 200, 60, kRed); }, "50-60"},
    {"a horizontal line", {}, [](pc::Machine& m) { DrawLine(m, 10, 100, 600, 100, kRed); }, "100"},
    {"a steep line", {}, [](pc::Machine& m) { DrawLine(m, 3, 7, 40, 90, kRed); }, "7-90"},
    {"a line drawn again changes nothing",
     [](pc::Machine& m) { DrawLine(m, 10, 100, 600, 100, kRed); },
     [](pc::Machine& m) { DrawLine(m, 10, 100, 600, 100, kRed); }, "none"},
    {"text on row 3, wrapping onto row 4",
     {},
     [](pc::Machine& m) {
       GraphicsText(m, kDisplay, 3, 79, kit_test::PutText(m, "ABC"), kYellowOnBlue);
     },
     "32-63"},
    {"a block captured off the page", [](pc::Machine& m) { kit_test::FillPattern(m.vga(), 4); },
     [](pc::Machine& m) { LatchCopy(m, kDisplay, 4, 90, 1, 12, kStore, LatchDirection::kCapture); },
     "none"},
    {"a block put back elsewhere",
     [](pc::Machine& m) {
       kit_test::FillPattern(m.vga(), 4);
       LatchCopy(m, kDisplay, 4, 90, 1, 12, kStore, LatchDirection::kCapture);
     },
     [](pc::Machine& m) {
       LatchCopy(m, kDisplay, 40, 300, 1, 12, kStore, LatchDirection::kPutBack);
     },
     "300-311"},
};

TEST(ChangedLinesTest, EachRoutineMarksTheScanLinesItChanges) {
  for (const RoutineCase& c : kCases) {
    SCOPED_TRACE(c.what);
    pc::Machine machine;
    machine.video().SetMode(firmware::kBiosModePlanar);
    if (c.before) c.before(machine);
    const uint64_t since = machine.vga().generation();
    c.routine(machine);
    EXPECT_EQ(test::ScanLinesText(machine.vga().ChangedScanLines(since, 0)), c.lines);
  }
}

}  // namespace
}  // namespace kn::planar
