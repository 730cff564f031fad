// Whole headless runs of small stand-in programs: the key script at the
// program's waits, keys due at a tick, the stops that keep a run from
// waiting forever, and what is written as the run ends.
#include "frontend/headless/headless_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "frontend/keys/key_list.h"
#include "frontend/run/exit_codes.h"
#include "frontend_test_support.h"
#include "pc/machine.h"

namespace kn::frontend {
namespace {

using hardware::MachineTime;
using hardware::WaitKind;
using pc::Machine;
using testing::Exit;

inline constexpr MachineTime kTick = hardware::kClocksPerTick;
inline constexpr uint16_t kSpaceWord = 0x3920;
inline constexpr uint16_t kEscWord = 0x011B;
inline constexpr uint16_t kAWord = 0x1E61;
inline constexpr uint16_t kBWord = 0x3062;

struct KeyRead {
  uint16_t word;
  MachineTime at;
  friend bool operator==(const KeyRead&, const KeyRead&) = default;
};

// Reads `count` keys through the BIOS, waiting for each.
Program ReadKeys(int count, std::vector<KeyRead>& reads) {
  return [count, &reads](Machine& machine, console::RunObserver*) {
    for (int i = 0; i < count; ++i) {
      uint16_t word = machine.keyboard().ReadKey(false);
      reads.push_back({word, machine.now()});
    }
    return Exit(machine, 0);
  };
}

// Waits for time until the tick count reaches `ticks`.
void WaitTicks(Machine& machine, uint32_t ticks) {
  while (machine.timer().ticks() < ticks) machine.Wait(WaitKind::kTime);
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  // The instant processor: the stand-ins' reads take no time.
  Options HeadlessOptions(std::optional<std::string> keys) {
    Options options;
    options.front_end = FrontEnd::kHeadless;
    options.speed = hardware::Speed::Instant();
    if (keys) options.keys = ParseKeyList(*keys);
    options.log_file = dir_ / "run.jsonl";
    return options;
  }
  int Run(const Options& options, const Program& program) {
    ::testing::internal::CaptureStderr();
    int code = RunHeadless(options, program, nullptr);
    stderr_ = ::testing::internal::GetCapturedStderr();
    return code;
  }
  int Count(const std::string& event) {
    std::string log = test::ReadText(dir_ / "run.jsonl");
    std::string needle = R"("event":")" + event + "\"";
    int n = 0;
    for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  }
  // The lines after the first, which names the pictures' folder.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines = testing::Lines(test::ReadText(dir_ / "run.jsonl"));
    if (!lines.empty() && lines.front().find(R"("event":"pictures")") != std::string::npos) {
      lines.erase(lines.begin());
    }
    return lines;
  }

  testing::ScratchDir dir_;
  std::string stderr_;
};

TEST_F(HeadlessRunTest, DefaultKeysTypeSpaceAtEveryKeyWait) {
  std::vector<KeyRead> reads;
  EXPECT_EQ(Run(HeadlessOptions(std::nullopt), ReadKeys(2, reads)), 0);
  EXPECT_EQ(reads, (std::vector<KeyRead>{{kSpaceWord, 0}, {kSpaceWord, 0}}));
  EXPECT_EQ(Count("key-wait"), 2);
  EXPECT_EQ(Count("key"), 2);
  EXPECT_EQ(stderr_, "");
}

// --linger: every key typed at a wait for a key, the default Space or one
// of the list, comes that long after the wait starts; a key due at a tick
// keeps its tick, and ends the wait before a key still lingering there,
// which lingers again at the next wait.
TEST_F(HeadlessRunTest, KeysAtTheWaitsComeAfterTheLinger) {
  constexpr MachineTime kHalfSecond = hardware::kPitHz / 2;
  struct Case {
    std::optional<std::string> keys;
    uint32_t linger_ms;
    std::vector<KeyRead> reads;
  };
  const Case cases[] = {
      {std::nullopt, 500, {{kSpaceWord, kHalfSecond}, {kSpaceWord, 2 * kHalfSecond}}},
      {"A,B", 500, {{kAWord, kHalfSecond}, {kBWord, 2 * kHalfSecond}}},
      {"@3:B,A", 500, {{kBWord, 3 * kTick}, {kAWord, 3 * kTick + kHalfSecond}}},
      {"A,@3:B", 0, {{kAWord, 0}, {kBWord, 3 * kTick}}},
      {"A,B", 1, {{kAWord, 1193}, {kBWord, 2 * 1193}}},  // 1.19318 clocks rounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.keys.value_or("(default)") << " " << c.linger_ms);
    std::vector<KeyRead> reads;
    Options options = HeadlessOptions(c.keys);
    options.linger_ms = c.linger_ms;
    EXPECT_EQ(Run(options, ReadKeys(2, reads)), 0);
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(Count("key-wait"), 2);
    EXPECT_EQ(stderr_, "");
  }
}

TEST_F(HeadlessRunTest, PlainKeysAreTypedInOrderAtTheWaits) {
  struct Case {
    const char* keys;
    int reads;
    int code;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"A,B,Esc", 3, 0, {kAWord, kBWord, kEscWord}},
      {"A,B", 3, kExitStopped, {kAWord, kBWord}},  // used up at the third wait
      {"", 1, kExitStopped, {}},
      {"A,LShift,B", 2, 0, {kAWord, kBWord}},  // Shift alone gives no key; the next one follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::vector<KeyRead> reads;
    EXPECT_EQ(Run(HeadlessOptions(c.keys), ReadKeys(c.reads, reads)), c.code);
    std::vector<uint16_t> words;
    for (const KeyRead& r : reads) words.push_back(r.word);
    EXPECT_EQ(words, c.words);
    if (c.code == kExitStopped) {
      EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
      EXPECT_NE(stderr_.find("kartolin-notes: the key list is used up"), std::string::npos)
          << stderr_;
      EXPECT_EQ(LogLines().back(), R"({"tick":0,"event":"exit","code":3})");
    } else {
      EXPECT_EQ(stderr_, "");
    }
  }
}

TEST_F(HeadlessRunTest, KeysAtATickArriveThen) {
  std::vector<KeyRead> reads;
  EXPECT_EQ(Run(HeadlessOptions("@100:B,A"), ReadKeys(2, reads)), 0);
  EXPECT_EQ(reads, (std::vector<KeyRead>{{kAWord, 0}, {kBWord, 100 * kTick}}));
  EXPECT_NE(test::ReadText(dir_ / "run.jsonl").find(R"({"tick":100,"event":"key","name":"B"})"),
            std::string::npos);
}

TEST_F(HeadlessRunTest, KeysAtATickArriveWhateverTheProgramDoes) {
  // B comes during a wait for time, before the program asks for keys; A is
  // typed at the first wait for a key and does not go ahead of it.
  std::vector<KeyRead> reads;
  Program program = [&reads](Machine& machine, console::RunObserver*) {
    WaitTicks(machine, 10);
    EXPECT_EQ(machine.keyboard().waiting(), 1);
    for (int i = 0; i < 2; ++i) reads.push_back({machine.keyboard().ReadKey(false), machine.now()});
    return Exit(machine, 0);
  };
  EXPECT_EQ(Run(HeadlessOptions("A,@3:B"), program), 0);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].word, kBWord);
  EXPECT_EQ(reads[1], (KeyRead{kAWord, 10 * kTick}));
}

TEST_F(HeadlessRunTest, PollingProgramGetsItsKeyAtTheSecondPoll) {
  int polls = 0;
  uint16_t word = 0;
  Program program = [&](Machine& machine, console::RunObserver*) {
    for (;;) {
      ++polls;
      if (machine.keyboard().CheckKey(false)) break;
    }
    word = machine.keyboard().ReadKey(false);
    return Exit(machine, 0);
  };
  EXPECT_EQ(Run(HeadlessOptions(std::nullopt), program), 0);
  EXPECT_EQ(word, kSpaceWord);
  EXPECT_EQ(polls, 2);  // a look, then a second poll that starts the wait and finds the key
  EXPECT_EQ(Count("key-wait"), 1);
}

TEST_F(HeadlessRunTest, TimedWaitsRunOutByDefaultAndTakeAScriptedKey) {
  MachineTime ended = 0;
  Program pause = [&ended](Machine& machine, console::RunObserver*) {
    while (machine.timer().ticks() < 36 && machine.keyboard().waiting() == 0) {
      machine.Wait(WaitKind::kTimedKey);
    }
    ended = machine.now();
    return Exit(machine, 0);
  };
  EXPECT_EQ(Run(HeadlessOptions(std::nullopt), pause), 0);
  EXPECT_EQ(ended, 36 * kTick);
  EXPECT_EQ(Count("key-wait"), 1);
  EXPECT_EQ(Count("key"), 0);

  EXPECT_EQ(Run(HeadlessOptions("Esc"), pause), 0);
  EXPECT_EQ(ended, 0u);
  EXPECT_EQ(Count("key"), 1);

  EXPECT_EQ(Run(HeadlessOptions(""), pause), 0);  // no key left: the time runs out
  EXPECT_EQ(ended, 36 * kTick);
}

TEST_F(HeadlessRunTest, ProgramIgnoringSpaceIsStopped) {
  Program wait_for_esc = [](Machine& machine, console::RunObserver*) {
    while (machine.keyboard().ReadKey(false) != kEscWord) {
    }
    return Exit(machine, 0);
  };
  EXPECT_EQ(Run(HeadlessOptions(std::nullopt), wait_for_esc), kExitStopped);
  EXPECT_NE(stderr_.find("keeps waiting for a key"), std::string::npos) << stderr_;
  EXPECT_EQ(Run(HeadlessOptions("Space,Space,Esc"), wait_for_esc), 0);
}

TEST_F(HeadlessRunTest, ErrorsAndTheExitCodeAreLogged) {
  Program failing = [](Machine& machine, console::RunObserver* observer) {
    WaitTicks(machine, 2);
    observer->OnRuntimeError(53, "1000:0046", "T1.BAX");
    return Exit(machine, 255);
  };
  EXPECT_EQ(Run(HeadlessOptions(std::nullopt), failing), 255);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                R"({"tick":2,"event":"error","number":53,"address":"1000:0046","file":"T1.BAX"})",
                R"({"tick":2,"event":"exit","code":255})"}));
}

TEST_F(HeadlessRunTest, BareMachineLeavesABlankTextShot) {
  Options options = HeadlessOptions(std::nullopt);
  options.shots_directory = dir_ / "shots";
  std::filesystem::create_directories(*options.shots_directory);
  EXPECT_EQ(Run(options, [](Machine& machine, console::RunObserver*) { return Exit(machine, 0); }),
            0);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(*options.shots_directory)) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"01-exit.png", "01-exit.txt"}));

  testing::RgbPicture shot = testing::ReadPng(*options.shots_directory / "01-exit.png");
  EXPECT_EQ(shot.width, 720);
  EXPECT_EQ(shot.height, 400);
  EXPECT_TRUE(std::all_of(shot.rgb.begin(), shot.rgb.end(), [](uint8_t v) { return v == 0; }));
  std::string blank;
  for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(test::ReadText(*options.shots_directory / "01-exit.txt"), blank);
}

TEST_F(HeadlessRunTest, ShotsAreNumberedInOrder) {
  Options options = HeadlessOptions(std::nullopt);
  options.shots_directory = dir_ / "shots";
  std::filesystem::create_directories(*options.shots_directory);
  Program program = [](Machine& machine, console::RunObserver*) {
    machine.keyboard().ReadKey(false);
    machine.video().SetMode(firmware::kBiosModePlanar);
    machine.keyboard().ReadKey(false);
    return Exit(machine, 0);
  };
  EXPECT_EQ(Run(options, program), 0);
  const std::filesystem::path& shots = *options.shots_directory;
  EXPECT_TRUE(std::filesystem::exists(shots / "01-key-wait.txt"));
  EXPECT_EQ(testing::ReadPng(shots / "02-key-wait.png").width, 640);
  EXPECT_FALSE(std::filesystem::exists(shots / "02-key-wait.txt"));  // no text on the page
  EXPECT_EQ(testing::ReadPng(shots / "03-exit.png").height, 480);
}

TEST_F(HeadlessRunTest, ShotThatCannotBeWrittenStopsTheRun) {
  Options options = HeadlessOptions(std::nullopt);
  options.shots_directory = dir_ / "shots";
  std::filesystem::create_directories(*options.shots_directory);
  Program program = [&options](Machine& machine, console::RunObserver*) {
    std::filesystem::remove_all(*options.shots_directory);
    machine.keyboard().ReadKey(false);
    return Exit(machine, 0);
  };
  EXPECT_EQ(Run(options, program), kExitFailure);
  EXPECT_NE(stderr_.find("kartolin-notes: cannot write"), std::string::npos) << stderr_;
}

// A recorder's file that cannot be opened is the options' fault, told once
// at the top (exit code 2), and nothing runs.
TEST_F(HeadlessRunTest, AFileThatCannotBeOpenedIsAnOptionsErrorBeforeAnythingRuns) {
  Options options = HeadlessOptions(std::nullopt);
  options.log_file = dir_ / "missing" / "run.jsonl";
  bool ran = false;
  Program program = [&ran](Machine& machine, console::RunObserver*) {
    ran = true;
    return Exit(machine, 0);
  };
  try {
    RunHeadless(options, program, nullptr);
    ADD_FAILURE() << "no OptionsError";
  } catch (const OptionsError& e) {
    EXPECT_TRUE(std::string_view(e.what()).starts_with("--log: cannot write ")) << e.what();
  }
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kn::frontend
