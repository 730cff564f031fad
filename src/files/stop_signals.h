// The signals that ask a program to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT
// and, for a program that chooses, SIGPIPE) end it the orderly way: the
// handler only notes the signal, and the program ends at its next chance
// with every output completed (kartolin-notes through the presentation's
// exit procedure, at the run's next poll point), then exits with 128 + the
// signal's number.
//
// A second signal of the same kind means "now": the temporaries of the
// outputs not yet in place are removed (the names keep what they had), and
// the signal has its usual effect. SIGPIPE never does that: a write into a
// pipe that no one reads fails (EPIPE), and each such write raises it anew.
// A signal that the program was started with ignored (nohup's SIGHUP, a
// background job's SIGINT) stays ignored.
//
// The handlers are installed before the program opens, makes or removes
// any file, so that no signal can find a temporary unlisted. A host asleep
// in a wait of its own learns of a signal from wake_fd(), which becomes
// readable when one has come.
#pragma once

#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX

#include <array>
#include <span>

namespace kn::files {

class StopSignals {
 public:
  // Every signal this class can handle, and those of a program that lets
  // a closed pipe end it as it ends any filter.
  static constexpr std::array<int, 5> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
  static constexpr std::array<int, 4> kSignalsButPipe = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

  // Installs the handlers of `signals`, a part of kSignals. One at a time.
  explicit StopSignals(std::span<const int> signals = kSignals);
  ~StopSignals();  // puts the previous ones back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received since the handlers were installed, 0 for none.
  int received() const;
  // Forgets a SIGPIPE received first: one that a connection raised whose
  // loss the program reports by itself (the window's X display), which
  // asked no one to stop.
  static void WithdrawPipe();
  // Readable once a signal has come (a SIGPIPE sent by another process
  // too; one that a write of the program raised, no); -1 when no pipe
  // could be made.
  int wake_fd() const { return wake_read_; }
  // The exit code of a program ended by `signal`: 128 + its number.
  static int ExitCodeOf(int signal) { return 128 + signal; }

 private:
  std::array<struct sigaction, kSignals.size()> previous_{};
  std::array<bool, kSignals.size()> installed_{};
  int wake_read_ = -1;
  int wake_write_ = -1;
};

}  // namespace kn::files
