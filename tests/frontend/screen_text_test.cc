// The screen's text at the presentation's waits for a key: the title's rows
// from the text screen, the page's texts in the order the script writes
// them, the error report on the text screen, and nothing once the run is over.
#include "frontend/web/screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "console/run_end.h"
#include "frontend/headless/virtual_host.h"
#include "frontend/keys/key_script.h"
#include "frontend/run/run_driver.h"
#include "presentation/run.h"
#include "support/programs.h"
#include "support/scratch_dir.h"

namespace kn::frontend::web {
namespace {

using Line = ScreenTextLine;

// What the screen said at each wait for a key, and at the end.
struct Heard {
  std::vector<ScreenTextView> waits;
  std::optional<ScreenTextView> exit;
  std::string error_address;
};

class Listener : public ScreenText {
 public:
  explicit Listener(Heard& heard) : heard_(heard) {}
  void OnKeyWait(const pc::Machine& machine) override { heard_.waits.push_back(Now(machine)); }
  void OnRuntimeError(const pc::Machine& /*machine*/, uint16_t /*number*/,
                      const std::string& address, std::string_view /*file*/) override {
    heard_.error_address = address;
  }
  void OnExit(const pc::Machine& machine, int /*code*/) override { heard_.exit = Now(machine); }

 private:
  Heard& heard_;
};

Heard RunPresentation(const std::filesystem::path& folder) {
  Heard heard;
  auto listeners = std::make_unique<RunListeners>();
  listeners->Add(std::make_unique<Listener>(heard));
  RunSettings settings;
  settings.machine.directory = folder;
  settings.machine.speed = hardware::Speed::Instant();
  RunDriver driver(settings, std::move(listeners));
  VirtualHost host(driver, KeyScript(std::nullopt));
  driver.Run(host, presentation::Run);
  return heard;
}

class ScreenTextTest : public ::testing::Test {
 protected:
  void SetUp() override { test::CopyShippedPictures(dir_.path()); }
  test::ScratchDir dir_;
};

TEST_F(ScreenTextTest, TitleRowsThenThePagesTextsInTheOrderWritten) {
  Heard heard = RunPresentation(dir_.path());
  // The title, the page, the final pause.
  ASSERT_EQ(heard.waits.size(), 3u);

  const ScreenTextView& title = heard.waits[0];
  EXPECT_TRUE(title.text_screen);
  EXPECT_EQ(title.lines, (std::vector<Line>{
                             {4, 29, "KARTOLIN  NOTES"},
                             {7, 17, "A VGA board and color monitor is required"},
                             {8, 24, "or the program will crash."},
                             {10, 27, "Press ESC to quit ..."},
                             {11, 24, "Any Other Key to continue."},
                             {20, 57, "..........OK"},
                         }));

  const ScreenTextView& page = heard.waits[1];
  EXPECT_FALSE(page.text_screen);
  ASSERT_EQ(page.lines.size(), 21u);
  EXPECT_EQ(page.lines.front(), (Line{3, 25, "he first thing you see are the pictures."}));
  // Written before the key flush, and after it: the order of the script.
  EXPECT_EQ(page.lines[11], (Line{16, 27, "help describe any difficult process."}));
  EXPECT_EQ(page.lines[12], (Line{18, 34, "The bright things on this page"}));
  EXPECT_EQ(page.lines.back(), (Line{28, 30, "Press any key to exit"}));

  // The final pause still shows the page; the end leaves a blank text screen.
  EXPECT_EQ(heard.waits[2].lines, page.lines);
  ASSERT_TRUE(heard.exit.has_value());
  EXPECT_TRUE(heard.exit->text_screen);
  EXPECT_TRUE(heard.exit->lines.empty());
}

TEST_F(ScreenTextTest, TheErrorReportAsTheTextScreenShowsIt) {
  std::filesystem::remove(dir_.path() / "T2.BAX");
  Heard heard = RunPresentation(dir_.path());
  // The closing prompt's wait, on the title's screen.
  ASSERT_EQ(heard.waits.size(), 1u);
  ASSERT_FALSE(heard.error_address.empty());
  const std::vector<Line>& lines = heard.waits[0].lines;
  ASSERT_GE(lines.size(), 2u);
  const std::string report = console::ErrorReportLine(53, heard.error_address);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [&](const Line& line) { return line.text == report; }),
            lines.end())
      << report;
  EXPECT_EQ(lines.back().text, "Hit any key to return to system");
}

}  // namespace
}  // namespace kn::frontend::web
