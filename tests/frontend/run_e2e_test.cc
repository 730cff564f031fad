// kartolin-notes run whole, headless, on fixture pictures and on the
// shipped ones, with the instant processor (the work between waits takes
// no time): the shots of the page and of the final pause, the keys around
// the key flush and in the final pause, a missing late picture, the tone in
// the WAV, and a midnight inside the animation. The run at the period PC's
// pace is time_e2e_test.cc's.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "firmware/bios_data_area.h"
#include "frontend_test_support.h"
#include "presentation/presentation_test_support.h"

namespace kn::frontend {
namespace {

namespace pt = presentation_test;

// The page's 16 colours as a shot shows them.
inline constexpr std::array<std::array<uint8_t, 3>, 16> kPageColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// A 640x480 shot as colour indices; a colour not of the page fails.
pt::Grid GridOfShot(const testing::RgbPicture& shot) {
  pt::Grid grid(shot.width, shot.height);
  int strangers = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const uint8_t* rgb = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
      auto found = std::find(kPageColours.begin(), kPageColours.end(),
                             std::array<uint8_t, 3>{rgb[0], rgb[1], rgb[2]});
      if (found == kPageColours.end() && ++strangers == 1) {
        ADD_FAILURE() << "(" << x << "," << y << ") has a colour not of the page";
      }
      grid.at(x, y) = static_cast<uint8_t>(found - kPageColours.begin());
    }
  }
  return grid;
}

using testing::LogEvent;
using testing::ReadLog;

std::vector<std::string> Kinds(const std::vector<LogEvent>& events) {
  std::vector<std::string> kinds;
  for (const LogEvent& e : events) kinds.push_back(e.event);
  return kinds;
}

// The ticks of every event of a kind.
std::vector<double> TicksOf(const std::vector<LogEvent>& events, const std::string& kind) {
  std::vector<double> ticks;
  for (const LogEvent& e : events) {
    if (e.event == kind) ticks.push_back(e.tick);
  }
  return ticks;
}

// The build lays the six real pictures beside the program.
std::filesystem::path ShippedPictures() {
  return testing::ProgramPath().parent_path();
}

inline constexpr double kLogTickError = 0.001;  // the log gives thousandths

class RunE2eTest : public ::testing::Test {
 protected:
  RunE2eTest() { pt::WriteFixturePictures(dir_.path()); }

  // An instant headless run in the scratch folder with its shots and log, and more.
  testing::ProgramResult RunWith(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless", "--speed", "instant",  "--shots",
                                     "shots",      "--log",   "run.jsonl"};
    args.insert(args.end(), more.begin(), more.end());
    return testing::RunProgram(dir_.path(), args);
  }
  std::vector<std::string> Shots() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "shots")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::RgbPicture Shot(const std::string& name) {
    return testing::ReadPng(dir_ / "shots" / name);
  }
  // The events after the first, which names the pictures' folder.
  std::vector<LogEvent> Log() {
    std::vector<LogEvent> log = ReadLog(dir_ / "run.jsonl");
    if (log.empty() || log.front().event != "pictures") {
      ADD_FAILURE() << "the log does not start with the pictures' folder";
      return log;
    }
    log.erase(log.begin());
    return log;
  }

  // The screen DOS gets back: 80x25 blanks on black.
  void ExpectBlankTextScreen(const std::string& stem) {
    std::string blank;
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
    EXPECT_EQ(test::ReadText(dir_ / "shots" / (stem + ".txt")), blank);
    testing::RgbPicture shot = Shot(stem + ".png");
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 400);
    EXPECT_TRUE(std::all_of(shot.rgb.begin(), shot.rgb.end(), [](uint8_t v) { return v == 0; }));
  }

  testing::ScratchDir dir_;
};

// --- The whole run with the default keys -------------------------------------

class WholeRunTest : public RunE2eTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeRunTest, PageFinalPauseAndBlankTextScreenAtTheEnd) {
  const bool shipped = GetParam();
  const pt::Pictures pictures =
      shipped ? pt::ReadPictures(ShippedPictures()) : pt::FixturePictures();
  std::vector<std::string> more;
  if (shipped) more = {"--dir", ShippedPictures().string()};
  testing::ProgramResult result = RunWith(more);
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "");

  // The title's key gate, the animation's key wait, the final pause, the end.
  ASSERT_EQ(Shots(),
            (std::vector<std::string>{"01-key-wait.png", "01-key-wait.txt", "02-key-wait.png",
                                      "03-key-wait.png", "04-exit.png", "04-exit.txt"}));
  const pt::Grid page = pt::ExpectedPage(pictures);
  EXPECT_TRUE(pt::SamePage(page, GridOfShot(Shot("02-key-wait.png"))));
  EXPECT_TRUE(pt::SamePage(pt::AnimationPages(page).back(), GridOfShot(Shot("03-key-wait.png"))));
  ExpectBlankTextScreen("04-exit");

  // The five loads and the late one, each between its start and its end,
  // and the key flush halfway through the page.
  std::vector<LogEvent> log = Log();
  std::vector<std::string> loads;
  for (const LogEvent& e : log) {
    if (e.event == "load-start") loads.push_back(e.line.substr(e.line.find(R"("file")")));
  }
  EXPECT_EQ(loads, (std::vector<std::string>{R"("file":"T1.BAX"})", R"("file":"LOGO.BAX"})",
                                             R"("file":"T2.BAX"})", R"("file":"GRAPE.BAX"})",
                                             R"("file":"211.BAX"})", R"("file":"OWORD.BAX"})"}));
  std::erase_if(log, [](const LogEvent& e) { return e.event.starts_with("load-"); });
  ASSERT_EQ(Kinds(log),
            (std::vector<std::string>{"key-wait", "key", "mode", "key-flush", "key-wait", "key",
                                      "tone", "key-wait", "mode", "exit"}));
  EXPECT_NE(log[2].line.find(R"("mode":12})"), std::string::npos) << log[2].line;
  EXPECT_NE(log[3].line.find(R"("discarded":0})"), std::string::npos) << log[3].line;
  EXPECT_NE(log[6].line.find(R"("hz":220.02,"ms":56.6})"), std::string::npos) << log[6].line;
  EXPECT_NE(log[8].line.find(R"("mode":0})"), std::string::npos) << log[8].line;
  EXPECT_NE(log[9].line.find(R"("code":0})"), std::string::npos) << log[9].line;
  // From the key: 19 one-tick frames, the landing's 6 ticks with the tone,
  // 6 roll steps of 2 ticks, then the 36 ticks of the final pause. The tone
  // moves the ticks after it by a fraction.
  const double start = log[5].tick;
  EXPECT_GE(log[6].tick - start, 19);
  EXPECT_LT(log[6].tick - start, 25);
  EXPECT_NEAR(log[7].tick - start, 37, 0.1);
  EXPECT_NEAR(log[9].tick - log[7].tick, 36, kLogTickError);
}

INSTANTIATE_TEST_SUITE_P(Pictures, WholeRunTest, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Shipped" : "Fixtures"; });

// --- Keys -------------------------------------------------------------------

// With the virtual clock the page takes no machine time: keys due at tick 0
// come at the title's key gate, behind its key, and the flush throws them
// away. The animation then waits for a key of its own.
TEST_F(RunE2eTest, KeysTypedBeforeTheFlushAreDiscarded) {
  struct Case {
    const char* keys;
    int code;
    int key_waits;                    // each with its shot
    std::optional<double> tone_tick;  // the fall takes 19 ticks from its key
  };
  const Case cases[] = {
      {"@0:A,@0:B,Space", 3, 2, std::nullopt},  // nothing left for the animation
      // The Beep comes right after a tick, in the high half of the timer's
      // count: the fast count takes over half a tick later.
      {"@0:A,@0:B,Space,Space", 0, 3, 19 + 33'792 / 65'536.0},
      {"Space,@5:A", 0, 3, 24 + 33'792 / 65'536.0},  // the animation waits until A comes at tick 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove_all(dir_ / "shots");
    testing::ProgramResult result = RunWith({"--keys", c.keys});
    EXPECT_EQ(result.code, c.code) << result.err;
    const std::vector<LogEvent> log = Log();
    EXPECT_EQ(TicksOf(log, "key-wait").size(), static_cast<size_t>(c.key_waits));
    const std::vector<double> tone = TicksOf(log, "tone");
    ASSERT_EQ(tone.size(), c.tone_tick ? 1u : 0u);
    if (c.tone_tick) {
      EXPECT_NEAR(tone[0], *c.tone_tick, kLogTickError);
    }

    std::vector<std::string> key_wait_shots;
    for (const std::string& name : Shots()) {
      if (name.ends_with("-key-wait.png")) key_wait_shots.push_back(name);
    }
    EXPECT_EQ(key_wait_shots.size(), static_cast<size_t>(c.key_waits));
    // The page's first key wait is the animation's, with the page complete.
    EXPECT_TRUE(
        pt::SamePage(pt::ExpectedPage(pt::FixturePictures()), GridOfShot(Shot("02-key-wait.png"))));
  }
}

// The final pause lasts 36 ticks, less when a key is pressed in it; a key
// pressed before it does not shorten it.
TEST_F(RunE2eTest, FinalPauseEndsAtAKeyOrAfter36Ticks) {
  struct Case {
    std::optional<std::string> keys;
    double pause;  // ticks from the final pause's key wait to the exit
    std::optional<double> exit_tick = std::nullopt;
  };
  const Case cases[] = {
      {std::nullopt, 36},                // the default keys type nothing in a timed wait
      {"Space,Space", 36},               // nor does a used-up list
      {"Space,Space,Space", 0},          // typed as the pause begins
      {"Space,Space,@10:A", 36},         // typed during the fall
      {"Space,Space,@40:A", 0, 40},      // typed 3 ticks into the pause
      {"Space,Space,@40:LShift", 0, 40}  // any key pressed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.value_or("default keys"));
    std::vector<std::string> more;
    if (c.keys) more = {"--keys", *c.keys};
    testing::ProgramResult result = RunWith(more);
    EXPECT_EQ(result.code, 0) << result.err;
    const std::vector<LogEvent> log = Log();
    const std::vector<double> key_waits = TicksOf(log, "key-wait");
    ASSERT_EQ(key_waits.size(), 3u);
    ASSERT_EQ(log.back().event, "exit");
    EXPECT_NEAR(key_waits[2], 37, 0.1) << "the animation keeps its pace";
    if (c.exit_tick) {
      EXPECT_NEAR(log.back().tick, *c.exit_tick, kLogTickError);
    } else {
      EXPECT_NEAR(log.back().tick - key_waits[2], c.pause, kLogTickError);
    }
  }
}

// --- A missing late picture ---------------------------------------------------

TEST_F(RunE2eTest, MissingOwordEndsTheRunWithError53OnThePage) {
  std::filesystem::remove(dir_ / "OWORD.BAX");
  testing::ProgramResult result = RunWith();
  EXPECT_EQ(result.code, 255) << result.err;

  const std::vector<LogEvent> log = Log();
  ASSERT_EQ(Kinds(log), (std::vector<std::string>{
                            "load-start", "load-end",   "load-start", "load-end",   "load-start",
                            "load-end",   "load-start", "load-end",   "load-start", "load-end",
                            "key-wait",   "key",        "mode",       "key-flush",  "load-start",
                            "error",      "key-wait",   "key",        "mode",       "exit"}));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      log[15].line, m, std::regex(R"("number":53,"address":"([0-9A-F]{4}:[0-9A-F]{4})\")")))
      << log[15].line;
  const std::string address = m[1];
  EXPECT_NE(log[19].line.find(R"("code":255})"), std::string::npos) << log[19].line;

  // At the closing prompt: the page up to "211.BAX", the report printed
  // from the cursor at row 1 through DOS, in grey cells.
  ASSERT_EQ(Shots(), (std::vector<std::string>{"01-key-wait.png", "01-key-wait.txt",
                                               "02-key-wait.png", "03-exit.png", "03-exit.txt"}));
  pt::Grid expected = pt::ExpectedPage(pt::FixturePictures(), pt::kPageSteps.size() - 1);
  pt::PaintText(expected, 2, 1, "Error 53 occurred in module MIRABOLE at address " + address, 7);
  pt::PaintText(expected, 4, 1, "Hit any key to return to system", 7);
  EXPECT_TRUE(pt::SamePage(expected, GridOfShot(Shot("02-key-wait.png"))));
  ExpectBlankTextScreen("03-exit");
}

// --- The tone -----------------------------------------------------------------

TEST_F(RunE2eTest, WavHoldsTheToneOfTheLandingMeasuredFromItsSamples) {
  testing::ProgramResult result = RunWith({"--wav", "run.wav"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::string wav = test::ReadText(dir_ / "run.wav");
  ASSERT_GE(wav.size(), 44u);
  auto u16 = [&wav](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1])
                                                                     << 8);
  };
  auto u32 = [&u16](size_t at) { return uint32_t{u16(at)} | uint32_t{u16(at + 2)} << 16; };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1) << "PCM";
  EXPECT_EQ(u16(22), 1) << "mono";
  constexpr double kRate = 44'100;
  EXPECT_EQ(u32(24), kRate);
  EXPECT_EQ(u16(34), 16) << "bits";
  EXPECT_EQ(wav.substr(36, 4), "data");
  ASSERT_EQ(u32(40), wav.size() - 44);
  std::vector<int16_t> samples(u32(40) / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(u16(44 + 2 * i));

  // The whole run, silence included.
  const double seconds_per_tick = 65'536.0 / 1'193'180;
  EXPECT_NEAR(static_cast<double>(samples.size()), Log().back().tick * seconds_per_tick * kRate, 2);

  // One square wave, no silence inside it.
  auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(first, samples.end()) << "no tone";
  auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; });
  const auto begin = static_cast<size_t>(first - samples.begin());
  const auto end = static_cast<size_t>(samples.rend() - last);  // one past the last sound
  std::vector<size_t> changes;
  for (size_t i = begin; i < end; ++i) {
    ASSERT_NE(samples[i], 0) << "silence inside the tone at sample " << i;
    if (i > begin && samples[i] != samples[i - 1]) changes.push_back(i);
  }
  ASSERT_GE(changes.size(), 2u);

  // 33 x 2,048 / 1,193,180 s at 1,193,180 / 5,423 Hz.
  EXPECT_NEAR(static_cast<double>(end - begin) / kRate * 1000, 56.64, 1.0);
  const auto half_periods = static_cast<double>(changes.size() - 1);
  EXPECT_NEAR(half_periods / 2 / (static_cast<double>(changes.back() - changes.front()) / kRate),
              220.02, 0.5);

  // It starts in the landing, which runs from tick 19 to 25 after the key
  // at tick 0: at the first fast-timer interrupt. The Beep at tick 19 came
  // in the high half of the timer's count, so the fast count was loaded at
  // its fall, half a tick later, and interrupted half a fast count after.
  const double start_tick = static_cast<double>(begin) / kRate / seconds_per_tick;
  EXPECT_GE(start_tick, 19);
  EXPECT_LT(start_tick, 25);
  EXPECT_NEAR(start_tick, 19 + (32'768 + 1'024) / 65'536.0, 1 / kRate / seconds_per_tick);
}

// --- A watchable run ----------------------------------------------------------

// --linger: each screen that waits for a key stands in the recordings for
// the linger before its key, the title screen first, complete with its
// "OK"; the animation and the final pause keep their pace.
TEST_F(RunE2eTest, LingerShowsEveryScreenThatWaitsForAKey) {
  testing::ProgramResult result = RunWith({"--linger", "2.5", "--gif", "run.gif"});
  ASSERT_EQ(result.code, 0) << result.err;
  constexpr double kLingerTicks = 2.5 * 1'193'180 / 65'536;  // 45.52

  const std::vector<LogEvent> log = Log();
  const std::vector<double> key_waits = TicksOf(log, "key-wait");
  const std::vector<double> keys = TicksOf(log, "key");
  ASSERT_EQ(key_waits.size(), 3u);
  ASSERT_EQ(keys.size(), 2u);  // none in the final pause, which runs out
  EXPECT_NEAR(keys[0] - key_waits[0], kLingerTicks, kLogTickError);
  EXPECT_NEAR(keys[1] - key_waits[1], kLingerTicks, kLogTickError);
  EXPECT_NEAR(key_waits[2] - keys[1], 37, 0.1);
  EXPECT_NEAR(log.back().tick - key_waits[2], 36, kLogTickError);

  std::vector<std::string> title = testing::Lines(test::ReadText(dir_ / "shots/01-key-wait.txt"));
  EXPECT_TRUE(std::any_of(title.begin(), title.end(), [](const std::string& row) {
    return row.find("  ..........OK") != std::string::npos;
  }));

  // The GIF's first frame: the title shot, centred on the 720x480 canvas,
  // for the linger.
  const testing::Gif gif(dir_ / "run.gif");
  ASSERT_TRUE(gif.read);
  ASSERT_GE(gif.images(), 2);
  EXPECT_EQ(gif.delay(0), 250);
  EXPECT_EQ(gif.delay(1), 250);  // the page, before the grape falls
  const SavedImage& first = gif.image(0);
  const ColorMapObject* colours =
      first.ImageDesc.ColorMap != nullptr ? first.ImageDesc.ColorMap : gif.file->SColorMap;
  const testing::RgbPicture shot = Shot("01-key-wait.png");
  ASSERT_EQ(first.ImageDesc.Width, 720);
  ASSERT_EQ(first.ImageDesc.Height, 480);
  ASSERT_EQ(shot.width, 720);
  int differing = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const GifColorType& c = colours->Colors[first.RasterBits[(y + 40) * 720 + x]];
      const uint8_t* rgb = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
      differing += c.Red != rgb[0] || c.Green != rgb[1] || c.Blue != rgb[2];
    }
  }
  EXPECT_EQ(differing, 0);
}

// --- Midnight ---------------------------------------------------------------

// The count returns to 0 at midnight, in the fall, the landing or the
// roll: the run is the same, frame for frame and tick for tick.
TEST_F(RunE2eTest, MidnightInsideTheAnimationChangesNothing) {
  ASSERT_EQ(RunWith({"--gif", "normal.gif"}).code, 0);
  const std::string normal_log = test::ReadText(dir_ / "run.jsonl");
  const std::string normal_gif = test::ReadText(dir_ / "normal.gif");
  // 19 fall frames, the landing, 6 roll steps and the end; the title and the
  // page before the fall stand for no machine time.
  EXPECT_EQ(testing::Gif(dir_ / "normal.gif").images(), 19 + 1 + 6 + 1);

  struct Case {
    const char* where;
    int midnight_tick;  // machine ticks into the run
  };
  const Case cases[] = {{"first frame", 1}, {"fall", 10}, {"landing", 21}, {"roll", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    testing::ProgramResult result =
        RunWith({"--gif", "midnight.gif", "--start-tick",
                 std::to_string(firmware::kTicksPerDay - c.midnight_tick)});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(test::ReadText(dir_ / "run.jsonl"), normal_log);
    EXPECT_TRUE(test::ReadText(dir_ / "midnight.gif") == normal_gif);
  }
}

}  // namespace
}  // namespace kn::frontend
