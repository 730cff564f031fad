// kartolin-notes run whole, headless, at the period PC's pace (the
// default): keys typed while the pictures load and while the page is
// drawn meet the program where they would on that PC, each placed by the
// ticks the log gives for the loads and the key flush; the title's
// "Loading ...." stands in the GIF while the pictures load; a faster PC
// takes less time for the same run.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "frontend/render/render.h"
#include "frontend_test_support.h"
#include "pc/machine.h"
#include "presentation/presentation_test_support.h"

namespace kn::frontend {
namespace {

namespace pt = presentation_test;

using testing::LogEvent;
using testing::ReadLog;

int Count(const std::vector<LogEvent>& log, const std::string& event) {
  return static_cast<int>(
      std::count_if(log.begin(), log.end(), [&](const LogEvent& e) { return e.event == event; }));
}

// The first event of a kind whose line holds `with`, from the `nth` on.
std::optional<LogEvent> Find(const std::vector<LogEvent>& log, const std::string& event,
                             const std::string& with = "", int nth = 0) {
  for (const LogEvent& e : log) {
    if (e.event == event && e.line.find(with) != std::string::npos && nth-- == 0) return e;
  }
  return std::nullopt;
}

// Where the work of a run without keys in it stands on the clock.
struct Timeline {
  double loads_start;      // the first start-up load begins
  double loads_end;        // the fifth has its picture in place
  double page_start;       // the screen is in the page's mode
  double flush;            // the key flush has found the buffer empty
  double late_load_start;  // "OWORD.BAX"
  double late_load_end;
  double page_end;  // the animation waits for its key
};

// The first whole tick strictly between two moments of the run, where a
// key script can place a key.
uint64_t TickBetween(double from, double to) {
  auto tick = static_cast<uint64_t>(std::floor(from) + 1);
  EXPECT_LT(static_cast<double>(tick), to) << "no whole tick between " << from << " and " << to;
  return tick;
}

class TimeE2eTest : public ::testing::Test {
 protected:
  TimeE2eTest() { pt::WriteFixturePictures(dir_.path()); }

  testing::ProgramResult Run(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--headless", "--log", "run.jsonl"};
    args.insert(args.end(), more.begin(), more.end());
    return testing::RunProgram(dir_.path(), args);
  }
  std::vector<LogEvent> Log() { return ReadLog(dir_ / "run.jsonl"); }

  Timeline Probe(const std::vector<std::string>& more = {}) {
    EXPECT_EQ(Run(more).code, 0);
    const std::vector<LogEvent> log = Log();
    auto tick = [&](const std::string& event, const std::string& with = "", int nth = 0) {
      std::optional<LogEvent> e = Find(log, event, with, nth);
      EXPECT_TRUE(e) << event << " " << with;
      return e ? e->tick : 0.0;
    };
    return {tick("load-start", "T1.BAX"),    tick("load-end", "211.BAX"),
            tick("mode", R"("mode":12)"),    tick("key-flush"),
            tick("load-start", "OWORD.BAX"), tick("load-end", "OWORD.BAX"),
            tick("key-wait", "", 1)};
  }

  testing::ScratchDir dir_;
};

TEST_F(TimeE2eTest, TheWorkTakesThePeriodPcsTime) {
  const Timeline t = Probe();
  // About a quarter of a second for the five loads, as much for the page.
  EXPECT_GT(t.loads_end - t.loads_start, 3.0);
  EXPECT_LT(t.loads_end - t.loads_start, 10.0);
  EXPECT_GT(t.page_end - t.page_start, 3.0);
  EXPECT_LT(t.page_end - t.page_start, 10.0);
  EXPECT_LT(t.loads_end, t.page_start);
  EXPECT_LT(t.page_start, t.flush);
  EXPECT_LT(t.flush, t.late_load_start);
  EXPECT_LT(t.late_load_start, t.late_load_end);
  EXPECT_LT(t.late_load_end, t.page_end);
  // The same options give the same run.
  const std::string first = test::ReadText(dir_ / "run.jsonl");
  ASSERT_EQ(Run({}).code, 0);
  EXPECT_EQ(test::ReadText(dir_ / "run.jsonl"), first);
}

// The title's gate reads the oldest key waiting; the page's key flush
// throws away what was typed before it and keeps what comes after.
TEST_F(TimeE2eTest, KeysTypedWhileTheProgramWorks) {
  const Timeline t = Probe();
  const std::string loading = std::to_string(TickBetween(t.loads_start, t.loads_end));
  const std::string first_half = std::to_string(TickBetween(t.page_start, t.flush));
  const std::string second_half = std::to_string(TickBetween(t.flush, t.late_load_start));
  // The late load takes less than a tick on the period PC, too short for a
  // whole tick to fall inside it for sure; on one four times slower it
  // takes more than a tick.
  const std::vector<std::string> slow = {"--speed", "0.25"};
  const Timeline s = Probe(slow);
  const std::string late_load = std::to_string(TickBetween(s.late_load_start, s.late_load_end));
  struct Case {
    std::string name;
    std::string keys;
    int code;
    bool page;                     // the page's mode was set
    std::optional<int> discarded;  // by the key flush
    int key_waits;
    std::vector<std::string> pace = {};
  };
  const Case cases[] = {
      // Esc while the pictures load does not end the gate's pause; Space does,
      // and the gate reads the Esc: the run ends in text mode.
      {"EscWhileLoadingThenSpace", "@" + loading + ":Esc,Space", 0, false, std::nullopt, 1},
      // A letter while they load passes the gate at the Esc; the flush throws the Esc away.
      {"LetterWhileLoadingThenEsc", "@" + loading + ":A,Esc,Space", 0, true, 1, 3},
      // A key in the page's first half is thrown away: the animation still waits.
      {"KeyInThePagesFirstHalf", "Space,@" + first_half + ":A,Space", 0, true, 1, 3},
      {"KeyInThePagesFirstHalfAndNoMore", "Space,@" + first_half + ":A", 3, true, 1, 2},
      // A key after the flush stays waiting and starts the animation at once.
      {"KeyInThePagesSecondHalf", "Space,@" + second_half + ":A", 0, true, 0, 2},
      {"KeyWhileTheLatePictureLoads", "Space,@" + late_load + ":A", 0, true, 0, 2, slow},
      // Shift alone during the loads puts nothing in the buffer: the gate
      // waits for the next key, which passes it.
      {"ShiftWhileLoading", "@" + loading + ":LShift,Space,Space", 0, true, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.keys);
    std::vector<std::string> options = {"--keys", c.keys};
    options.insert(options.end(), c.pace.begin(), c.pace.end());
    testing::ProgramResult result = Run(options);
    EXPECT_EQ(result.code, c.code) << result.err;
    const std::vector<LogEvent> log = Log();
    EXPECT_EQ(Find(log, "mode", R"("mode":12)").has_value(), c.page);
    std::optional<LogEvent> flush = Find(log, "key-flush");
    ASSERT_EQ(flush.has_value(), c.discarded.has_value());
    if (flush) {
      EXPECT_NE(flush->line.find("\"discarded\":" + std::to_string(*c.discarded)),
                std::string::npos)
          << flush->line;
    }
    EXPECT_EQ(Count(log, "key-wait"), c.key_waits);
    // The gate waits for a key pressed after the loads, whatever was typed during them.
    EXPECT_GT(Find(log, "key-wait")->tick, c.pace.empty() ? t.loads_end : s.loads_end);
  }
}

// A key typed after the flush starts the fall as soon as the page is done:
// the first of its 19 one-tick frames ends at the next tick.
TEST_F(TimeE2eTest, KeyAfterTheFlushStartsTheFallAtOnce) {
  const Timeline t = Probe();
  const uint64_t key = TickBetween(t.flush, t.late_load_start);
  ASSERT_EQ(Run({"--keys", "Space,@" + std::to_string(key) + ":A"}).code, 0);
  const std::optional<LogEvent> tone = Find(Log(), "tone");
  ASSERT_TRUE(tone);
  // The Beep right after the 19th frame's tick; the tone half a tick later.
  EXPECT_NEAR(tone->tick, std::floor(t.page_end) + 19 + 33'792 / 65'536.0, 0.01);
}

// The final pause, the wait with a time limit at the end: a key pressed in
// it ends it, one pressed during the roll before it does not.
TEST_F(TimeE2eTest, KeyInTheFinalPauseEndsIt) {
  ASSERT_EQ(Run({}).code, 0);
  const std::vector<LogEvent> probe = Log();
  const double pause = Find(probe, "key-wait", "", 2)->tick;
  const double end = probe.back().tick;
  EXPECT_GT(end - pause, 36);  // 36 ticks, then the clear and the mode set
  const uint64_t in_pause = TickBetween(pause, pause + 36);
  ASSERT_EQ(Run({"--keys", "Space,Space,@" + std::to_string(in_pause) + ":A"}).code, 0);
  EXPECT_LT(Log().back().tick - static_cast<double>(in_pause), end - pause - 36 + 0.01);
  const uint64_t in_roll = TickBetween(pause - 10, pause);
  ASSERT_EQ(Run({"--keys", "Space,Space,@" + std::to_string(in_roll) + ":A"}).code, 0);
  EXPECT_NEAR(Log().back().tick, end, 0.01);
}

// A GIF image of the title's text screen, composited: the canvas is 720x480
// with the 720x400 screen centred, and each image draws its rectangle.
struct Canvas {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(720 * 480);
  void Draw(const SavedImage& image) {
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        pixels[static_cast<size_t>(d.Top + y) * 720 + d.Left + x] =
            image.RasterBits[static_cast<size_t>(y) * d.Width + x];
      }
    }
  }
};

// Row 20 from column 55, 14 cells, as the renderer draws `text` there.
std::vector<uint8_t> Row20As(const std::string& text) {
  pc::Machine machine;
  for (size_t i = 0; i < text.size(); ++i) {
    machine.vga().WriteText(static_cast<uint16_t>(((20 - 1) * 80 + 55 - 1 + i) * 2),
                            static_cast<uint8_t>(text[i]));
  }
  std::vector<uint8_t> screen(kTextWidth * kTextHeight);
  RenderIndexed(machine, screen);
  std::vector<uint8_t> cells;
  for (int y = 19 * kCellHeight; y < 20 * kCellHeight; ++y) {
    for (int x = 54 * kCellWidth; x < 68 * kCellWidth; ++x) cells.push_back(screen[y * 720 + x]);
  }
  return cells;
}

std::vector<uint8_t> Row20Of(const Canvas& canvas) {
  constexpr int kTop = (480 - kTextHeight) / 2;
  std::vector<uint8_t> cells;
  for (int y = 19 * kCellHeight; y < 20 * kCellHeight; ++y) {
    for (int x = 54 * kCellWidth; x < 68 * kCellWidth; ++x) {
      cells.push_back(canvas.pixels[static_cast<size_t>(kTop + y) * 720 + x]);
    }
  }
  return cells;
}

TEST_F(TimeE2eTest, GifShowsLoadingOnTheTitleWhileThePicturesLoad) {
  const Timeline t = Probe();
  // Esc a while after the gate, so that its screen stands for some time too.
  ASSERT_EQ(Run({"--keys", "@20:Esc", "--gif", "run.gif"}).code, 0);
  const testing::Gif gif(dir_ / "run.gif");
  ASSERT_TRUE(gif.read);
  const std::vector<uint8_t> loading = Row20As("Loading ....");
  const std::vector<uint8_t> loaded = Row20As("  ..........OK");
  Canvas canvas;
  std::optional<int> loading_frame, loaded_frame;
  int loading_centiseconds = 0;
  for (int i = 0; i < gif.images(); ++i) {
    canvas.Draw(gif.image(i));
    std::vector<uint8_t> row = Row20Of(canvas);
    if (row == loading) {
      if (!loading_frame) loading_frame = i;
      loading_centiseconds += gif.delay(i);
    }
    if (row == loaded && !loaded_frame) loaded_frame = i;
  }
  ASSERT_TRUE(loading_frame) << "no frame shows Loading ....";
  ASSERT_TRUE(loaded_frame) << "no frame shows ..........OK";
  EXPECT_LT(*loading_frame, *loaded_frame);
  // It stands for the loads' time, to the centisecond.
  const double loads_cs = (t.loads_end - t.loads_start) * 65'536 / 1'193'180.0 * 100;
  EXPECT_NEAR(loading_centiseconds, loads_cs, 3);
}

// Twice the speed: the same screens and keys, the work in half the time;
// the instant processor: no time at all.
TEST_F(TimeE2eTest, SpeedScalesTheWork) {
  const Timeline period = Probe();
  ASSERT_EQ(Run({"--speed", "2"}).code, 0);
  const std::optional<LogEvent> fast_loads = Find(Log(), "load-end", "211.BAX");
  ASSERT_TRUE(fast_loads);
  EXPECT_NEAR(fast_loads->tick, period.loads_end / 2, 0.01);
  ASSERT_EQ(Run({"--speed", "instant"}).code, 0);
  EXPECT_EQ(Find(Log(), "key-wait", "", 1)->tick, 0);
}

// --record-keys writes every key the program got as timed entries; played
// with --keys they make the same run, byte for byte, and are written again
// as they were. The list: keys while the pictures load (one held down with
// Shift, which repeats, and comes up during the page's work), a plain key
// at the title's gate, one at a fraction of a tick at the page's wait. (The
// window types what the person types by the same rule; the window test
// plays a window's run again.)
TEST_F(TimeE2eTest, RecordedKeysPlayTheSameRunAgain) {
  const std::vector<std::string> outputs = {"--gif",   "run.gif", "--wav",
                                            "run.wav", "--shots", "shots"};
  std::vector<std::string> first = outputs;
  first.insert(first.end(), {"--record-keys", "keys.txt", "--keys",
                             "@1.5:+LShift,@2.25:+X,@3.75:+X,@4.5:+X,@4.75:-X,Space,"
                             "@7.03125:-LShift,@45.00001:Enter"});
  ASSERT_EQ(Run(first).code, 0) << "the first run";
  const std::string keys = test::ReadText(dir_ / "keys.txt");
  // The gate's key goes in at the title's wait, 4.21 ticks in, among them.
  EXPECT_EQ(keys.substr(0, 50), "@1.5:+LShift,@2.25:+X,@3.75:+X,@4.21011:Space,@4.5") << keys;
  // Enter, due while the timer's interrupt at tick 45 is handled, is typed
  // at the wait after it, and written down then.
  EXPECT_TRUE(std::regex_search(keys, std::regex(",@7\\.03125:-LShift,@45\\.000[0-9]*:Enter\n$")))
      << keys;
  std::vector<std::string> names = {"run.jsonl", "run.gif", "run.wav"};
  for (const auto& shot : std::filesystem::directory_iterator(dir_ / "shots")) {
    names.push_back("shots/" + shot.path().filename().string());
  }
  std::vector<std::string> before;
  for (const std::string& name : names) before.push_back(test::ReadText(dir_ / name));

  std::vector<std::string> again = outputs;
  again.insert(again.end(),
               {"--record-keys", "again.txt", "--keys", keys.substr(0, keys.size() - 1)});
  ASSERT_EQ(Run(again).code, 0) << "the replay";
  EXPECT_EQ(test::ReadText(dir_ / "again.txt"), keys);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(test::ReadText(dir_ / names[i]) == before[i]) << names[i] << " differs";
  }
}

}  // namespace
}  // namespace kn::frontend
