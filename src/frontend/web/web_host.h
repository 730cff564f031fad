// The web page's host: machine time on the page's clock, every wait spent
// asleep in the browser's event loop until the next interrupt falls due or
// the page has input (Asyncify puts the run's stack aside meanwhile, so the
// page's thread idles instead of spinning), and the program's work held
// back to the clock the same way, once it is a frame's time ahead. Keys go
// to the machine as a PC keyboard sends them, with its typematic repeat, as
// the window's do (KeySender): due at the machine time of the page's clock,
// typed as a headless run types them; the screen goes to the
// page's canvas when it has changed, at most once a display refresh, and
// at once when a wait for a key starts; the speaker's changes go to the
// page's Web Audio tone. At a wait for a key where no tick matters
// (TicksCanWait) it sleeps until the page has input, and the ticks come all
// at once then, as in the window. While the page is paused (its button, the
// Pause key, the tab hidden) the run is held where it is and machine time
// stands still, as in the window's pause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/keys/key_script.h"
#include "frontend/keys/pc_keyboard.h"
#include "frontend/real_time/frame_pacer.h"
#include "frontend/real_time/key_sender.h"
#include "frontend/real_time/real_time.h"
#include "frontend/render/render.h"
#include "frontend/render/screen_changes.h"
#include "frontend/run/run_driver.h"

namespace kn::frontend::web {

// The longest sleep between looks at the page, in milliseconds.
inline constexpr double kMaxSleepMs = 1000.0;
// The exit code of a run the person ended from the page (to start another).
inline constexpr int kEndedFromPageCode = 0;

class WebHost : public RunHost {
 public:
  explicit WebHost(RunDriver& driver);

  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait,
                             bool key_wait_starts) override;
  void Work(pc::Machine& machine) override;

  // Shows the screen as it is now, as at the end of the run.
  void Present(pc::Machine& machine) { PresentIfDue(machine, true); }

 private:
  void Sleep(pc::Machine& machine, hardware::MachineTime next_event);
  void TakeInput();
  void HoldWhilePaused(pc::Machine& machine);
  void RepeatKeys();
  void PresentIfDue(pc::Machine& machine, bool now);
  // The picture has changed since the frame on show (the VGA's change
  // record, its mode or its start).
  bool ScreenChanged(const pc::Machine& machine) const;
  void HandOverSpeaker(pc::Machine& machine);

  RunDriver& driver_;
  RealTimeClock clock_;
  FramePacer pacer_;
  ScreenChanges changes_;  // what changed since the frame on show
  PcKeyboard keyboard_;
  KeyScript script_{std::vector<ScriptedKey>{}};  // the person's keys, as they come
  KeySender keys_;
  std::vector<Rgba> pixels_;
  size_t speaker_handed_over_ = 0;
};

}  // namespace kn::frontend::web
