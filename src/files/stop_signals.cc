#include "files/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "files/temporaries.h"

namespace kn::files {
namespace {

// Global mutable state, as a signal handler can reach nothing else: a
// volatile sig_atomic_t is all it may safely write, and the pipe it writes
// into wakes a host that sleeps.
volatile std::sig_atomic_t received_signal = 0;
volatile std::sig_atomic_t wake_pipe = -1;
std::array<volatile std::sig_atomic_t, StopSignals::kSignals.size()> times_received{};

void NoteSignal(int signal, siginfo_t* info, void* /*context*/) {
  for (size_t i = 0; i < StopSignals::kSignals.size(); ++i) {
    if (StopSignals::kSignals[i] != signal) continue;
    if (times_received[i] != 0 && signal != SIGPIPE) {
      RemoveTemporariesNow();
      std::signal(signal, SIG_DFL);
      std::raise(signal);  // delivered once this handler returns
      return;
    }
    times_received[i] = 1;
  }
  if (received_signal == 0) received_signal = signal;
  // A SIGPIPE that a write of this process raised came to the thread that
  // wrote, which is awake; woken, a waiting thread could only write more
  // into a connection that may be the broken one.
  const bool own_write =
      signal == SIGPIPE && info != nullptr && info->si_code == SI_USER && info->si_pid == getpid();
  if (wake_pipe >= 0 && !own_write) {
    int saved = errno;
    const char byte = 1;
    // A full pipe has been woken already.
    [[maybe_unused]] ssize_t written = write(wake_pipe, &byte, 1);
    errno = saved;
  }
}

}  // namespace

StopSignals::StopSignals(std::span<const int> signals) {
  received_signal = 0;
#if !defined(__EMSCRIPTEN__)  // the web page has no signals to wake it
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = fds[0];
    wake_write_ = fds[1];
    wake_pipe = wake_write_;
  }
#endif
  for (auto& times : times_received) times = 0;
  struct sigaction action {};
  action.sa_sigaction = NoteSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a FIFO or a terminal returns, to be looked at.
  action.sa_flags = SA_SIGINFO;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (std::find(signals.begin(), signals.end(), kSignals[i]) == signals.end()) continue;
    if (sigaction(kSignals[i], nullptr, &previous_[i]) != 0) continue;
    if (previous_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
  }
  wake_pipe = -1;
  if (wake_read_ >= 0) close(wake_read_);
  if (wake_write_ >= 0) close(wake_write_);
}

int StopSignals::received() const {
  return received_signal;
}

void StopSignals::WithdrawPipe() {
  if (received_signal != SIGPIPE) return;
  received_signal = 0;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (kSignals[i] == SIGPIPE) times_received[i] = 0;
  }
}

}  // namespace kn::files
