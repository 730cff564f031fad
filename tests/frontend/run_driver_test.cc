// The run driver with a stand-in host and program: the exit code of each way
// a run ends, what the recorders hear, and the stop signals.
#include "frontend/run/run_driver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/output_file.h"
#include "files/stop_signals.h"
#include "frontend/keys/pc_keys.h"
#include "frontend/run/exit_codes.h"
#include "frontend/run/host_stop.h"
#include "frontend/run/output_error.h"
#include "frontend_test_support.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace kn::frontend {
namespace {

using hardware::MachineTime;
using hardware::WaitKind;
using testing::Exit;

// Where a recorder's file cannot be written.
enum class FailAt { kNowhere, kIdle, kWork, kExit };

// Writes down what it hears; fails where it is told to.
class Recorder : public RunListener {
 public:
  explicit Recorder(std::vector<std::string>& heard) : heard_(heard) {}
  FailAt fail_at = FailAt::kNowhere;

  void OnIdle(const pc::Machine& /*machine*/) override {
    if (fail_at == FailAt::kIdle) throw OutputError("cannot write idle.out");
  }
  void OnWork(const pc::Machine& /*machine*/) override {
    if (fail_at == FailAt::kWork) {
      throw files::FileError(files::FileProblem::kWrite, "cannot write work.out");
    }
  }
  void OnKeyWait(const pc::Machine& /*machine*/) override { heard_.emplace_back("key-wait"); }
  void OnKey(const pc::Machine& /*machine*/, std::string_view name, MachineTime /*at*/) override {
    heard_.push_back("key " + std::string(name));
  }
  void OnExit(const pc::Machine& /*machine*/, int code) override {
    heard_.push_back("exit " + std::to_string(code));
    if (fail_at == FailAt::kExit) throw OutputError("cannot write exit.out");
  }

 private:
  std::vector<std::string>& heard_;
};

// Runs the test's step at every idle; the clock jumps to the next event.
class StepHost : public RunHost {
 public:
  using Step = std::function<void(RunDriver&, const pc::WaitInfo&, bool key_wait_starts)>;
  StepHost(RunDriver& driver, Step step) : driver_(driver), step_(std::move(step)) {}

  MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait, bool key_wait_starts) override {
    if (step_) step_(driver_, wait, key_wait_starts);
    return IsFirstLook(wait) ? wait.now : machine.NextEventTime();
  }

 private:
  RunDriver& driver_;
  Step step_;
};

// Waits for time, tick after tick, until the host ends the run.
[[noreturn]] uint8_t WaitForever(pc::Machine& machine, console::RunObserver* /*observer*/) {
  for (;;) machine.Wait(WaitKind::kTime);
}

// Ends the run the orderly way when asked to: the program's exit procedure.
uint8_t WaitForeverThenEnd(pc::Machine& machine, console::RunObserver* observer) {
  try {
    WaitForever(machine, observer);
  } catch (const pc::EndRequest&) {
    return Exit(machine, 0);
  }
}

struct Outcome {
  int code;
  std::string stderr_text;
  std::vector<std::string> heard;
};

Outcome RunWith(const Program& program, const StepHost::Step& step,
                const RunSettings& settings = {}, FailAt fail_at = FailAt::kNowhere) {
  Outcome outcome;
  auto recorders = std::make_unique<RunListeners>();
  auto recorder = std::make_unique<Recorder>(outcome.heard);
  recorder->fail_at = fail_at;
  recorders->Add(std::move(recorder));
  RunDriver driver(settings, std::move(recorders));
  StepHost host(driver, step);
  ::testing::internal::CaptureStderr();
  outcome.code = driver.Run(host, program);
  outcome.stderr_text = ::testing::internal::GetCapturedStderr();
  return outcome;
}

// At the third idle.
StepHost::Step AtThirdIdle(const std::function<void(RunDriver&)>& action) {
  auto idles = std::make_shared<int>(0);
  return [idles, action](RunDriver& driver, const pc::WaitInfo&, bool) {
    if (++*idles == 3) action(driver);
  };
}

TEST(RunDriverTest, EachWayARunEndsHasItsExitCode) {
  struct Case {
    const char* what;
    Program program;
    StepHost::Step step;
    int code;
    const char* message;  // on standard error
  };
  const Case cases[] = {
      {"the program ends by itself",
       [](pc::Machine& machine, console::RunObserver*) { return Exit(machine, 7); }, nullptr, 7,
       ""},
      {"the host stops the run", WaitForever,
       AtThirdIdle([](RunDriver&) { throw HostStop(kExitStopped, "no more keys"); }), kExitStopped,
       "kartolin-notes: no more keys\n"},
      {"the person ends it and the program runs its exit procedure", WaitForeverThenEnd,
       AtThirdIdle([](RunDriver& driver) { driver.RequestEnd(143); }), 143, ""},
      {"the person ends it and the program does not catch the end", WaitForever,
       AtThirdIdle([](RunDriver& driver) { driver.RequestEnd(0); }), 0, ""},
      {"the first end asked for stands", WaitForeverThenEnd, AtThirdIdle([](RunDriver& driver) {
         driver.RequestEnd(130);
         driver.RequestEnd(0);
       }),
       130, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = RunWith(c.program, c.step);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.stderr_text, c.message);
    // The recorders hear the code the process exits with.
    ASSERT_FALSE(outcome.heard.empty());
    EXPECT_EQ(outcome.heard.back(), "exit " + std::to_string(c.code));
  }
}

TEST(RunDriverTest, ARecorderThatCannotWriteFailsTheRun) {
  // In the middle of the run: the run stops there.
  Outcome at_idle = RunWith(WaitForever, nullptr, {}, FailAt::kIdle);
  EXPECT_EQ(at_idle.code, kExitFailure);
  EXPECT_EQ(at_idle.stderr_text, "kartolin-notes: cannot write idle.out\n");
  EXPECT_EQ(at_idle.heard, (std::vector<std::string>{"exit 1"}));
  // At the end: the program's own code is lost.
  // While the program works: the run stops there too, past any handler of
  // the program's own for the library's errors.
  RunSettings timed;
  timed.machine.speed = hardware::Speed::Reference();
  Outcome at_work = RunWith(
      [](pc::Machine& machine, console::RunObserver*) -> uint8_t {
        try {
          machine.SpendPolling(1'000'000);
        } catch (const std::exception&) {
          return Exit(machine, 9);
        }
        return Exit(machine, 0);
      },
      nullptr, timed, FailAt::kWork);
  EXPECT_EQ(at_work.code, kExitFailure);
  EXPECT_EQ(at_work.stderr_text, "kartolin-notes: cannot write work.out\n");
  EXPECT_EQ(at_work.heard, (std::vector<std::string>{"exit 1"}));
  // At the end: the program's own code is lost.
  Outcome at_exit =
      RunWith([](pc::Machine& machine, console::RunObserver*) { return Exit(machine, 0); }, nullptr,
              {}, FailAt::kExit);
  EXPECT_EQ(at_exit.code, kExitFailure);
  EXPECT_EQ(at_exit.stderr_text, "kartolin-notes: cannot write exit.out\n");
}

TEST(RunDriverTest, KeysPressedReachTheProgramAndTheRecorders) {
  std::vector<uint16_t> read;
  Program read_two_keys = [&read](pc::Machine& machine, console::RunObserver*) {
    for (int i = 0; i < 2; ++i) read.push_back(machine.keyboard().ReadKey(false));
    return Exit(machine, 0);
  };
  // The host answers each wait for a key with A, then B; releases are no keys.
  auto keys = std::make_shared<std::vector<const PcKey*>>(
      std::vector<const PcKey*>{&PcKeyNamed("A"), &PcKeyNamed("B")});
  StepHost::Step type = [keys](RunDriver& driver, const pc::WaitInfo& wait, bool key_wait_starts) {
    if (!key_wait_starts || keys->empty()) return;
    const PcKey& key = *keys->front();
    keys->erase(keys->begin());
    KeyStrokes strokes = StrokesOf(key);
    driver.PressKey(key.name, strokes.press, wait.now);
    driver.SendBytes(strokes.release, wait.now);
  };
  Outcome outcome = RunWith(read_two_keys, type);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(read, (std::vector<uint16_t>{0x1E61, 0x3062}));
  EXPECT_EQ(outcome.heard,
            (std::vector<std::string>{"key-wait", "key A", "key-wait", "key B", "exit 0"}));
}

TEST(RunDriverTest, TheRecordersHearOfAKeyWaitBeforeTheHostIdles) {
  std::vector<std::string> heard;
  auto recorders = std::make_unique<RunListeners>();
  recorders->Add(std::make_unique<Recorder>(heard));
  RunDriver driver({}, std::move(recorders));
  StepHost host(driver, [&heard](RunDriver& d, const pc::WaitInfo&, bool key_wait_starts) {
    heard.emplace_back(key_wait_starts ? "host at a key wait" : "host");
    if (key_wait_starts) d.RequestEnd(0);
  });
  Program poll = [](pc::Machine& machine, console::RunObserver*) -> uint8_t {
    for (;;) machine.keyboard().CheckKey(false);
  };
  EXPECT_EQ(driver.Run(host, poll), 0);
  // The first look is no wait; the second look is.
  EXPECT_EQ(heard, (std::vector<std::string>{"host", "key-wait", "host at a key wait", "exit 0"}));
}

TEST(RunDriverTest, StopSignalsEndTheRunTheOrderlyWay) {
  for (int signal : files::StopSignals::kSignals) {
    SCOPED_TRACE(signal);
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    {
      const files::StopSignals signals;
      RunSettings settings;
      settings.stop_signals = &signals;
      Outcome outcome = RunWith(
          WaitForeverThenEnd, AtThirdIdle([signal](RunDriver&) { std::raise(signal); }), settings);
      EXPECT_EQ(outcome.code, 128 + signal);
      EXPECT_EQ(outcome.heard.back(), "exit " + std::to_string(128 + signal));
    }
    // The process's own handling is back.
    struct sigaction after {};
    sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
  }
}

// A signal while the files are written: they are finished, and the exit
// code says that the signal came.
TEST(RunDriverTest, AStopSignalWhileTheFilesAreWrittenEndsWithItsCodeAfterThem) {
  class SignalAtExit : public RunListener {
   public:
    void OnExit(const pc::Machine& /*machine*/, int /*code*/) override { std::raise(SIGINT); }
  };
  std::vector<std::string> heard;
  auto recorders = std::make_unique<RunListeners>();
  recorders->Add(std::make_unique<SignalAtExit>());
  recorders->Add(std::make_unique<Recorder>(heard));
  const files::StopSignals signals;
  RunSettings settings;
  settings.stop_signals = &signals;
  RunDriver driver(settings, std::move(recorders));
  StepHost host(driver, nullptr);
  EXPECT_EQ(driver.Run(
                host, [](pc::Machine& machine, console::RunObserver*) { return Exit(machine, 0); }),
            128 + SIGINT);
  EXPECT_EQ(heard, std::vector<std::string>{"exit 0"});
}

// A signal the program was started with ignored (nohup's SIGHUP) stays so.
TEST(RunDriverTest, AnIgnoredStopSignalStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGHUP, &ignore, &before);
  const files::StopSignals signals;
  RunSettings settings;
  settings.stop_signals = &signals;
  Outcome outcome = RunWith(WaitForeverThenEnd, AtThirdIdle([](RunDriver& driver) {
                              std::raise(SIGHUP);
                              driver.RequestEnd(5);  // the run would wait forever otherwise
                            }),
                            settings);
  EXPECT_EQ(outcome.code, 5);
  sigaction(SIGHUP, &before, nullptr);
}

// A second signal of a kind means now: the temporaries of the outputs not
// yet in place go, the names keep what they had, and the signal has its
// usual effect.
TEST(RunDriverDeathTest, ASecondStopSignalEndsAtOnceLeavingNoTemporary) {
  test::ScratchDir dir;
  test::WriteText(dir / "run.log", "old");
  EXPECT_EXIT(
      {
        const files::StopSignals signals;
        files::OutputFile log(dir / "run.log");
        log.Write("new");
        std::raise(SIGTERM);
        if (signals.received() != SIGTERM) std::_Exit(1);
        std::raise(SIGTERM);
        std::_Exit(2);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(test::ReadText(dir / "run.log"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace kn::frontend
