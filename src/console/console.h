// The console services, one part per job: the screen and text, the keys
// and the pause, the tone, and the end of the run (the error report and
// the exit procedure). Constructing a Console is the start-up; the end of
// the run puts the machine back as the start-up found it.
//
// No service returns an error. A service that cannot do its work raises an
// errors::RuntimeError naming the script's call site (the `where`
// argument, left to its default by callers).
#pragma once

#include "console/keys.h"
#include "console/run_end.h"
#include "console/run_observer.h"
#include "console/screen.h"
#include "console/sound_driver.h"
#include "pc/machine.h"

namespace kn::console {

class Console {
 public:
  // Start-up: Ctrl-C and Ctrl-Break made harmless, the critical-error
  // handler installed, the starting screen recorded, the adapter tested,
  // the keyboard hook installed.
  explicit Console(pc::Machine& machine, RunObserver* observer = nullptr);
  // A run abandoned by the host (no exit procedure) still leaves no hook behind.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Keys& keys() { return keys_; }
  const Keys& keys() const { return keys_; }
  SoundDriver& tone() { return tone_; }
  const SoundDriver& tone() const { return tone_; }
  RunEnd& end() { return end_; }
  const RunEnd& end() const { return end_; }
  // Who hears of the run's events; may be null.
  RunObserver* observer() const { return observer_; }

 private:
  SoundDriver tone_;
  Screen screen_;
  Keys keys_;
  RunEnd end_;
  RunObserver* observer_;
};

}  // namespace kn::console
