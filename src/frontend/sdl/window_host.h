// The window's host: machine time on the host's clock, every wait spent
// asleep in SDL's event wait until the next interrupt falls due or the
// person does something, and the program's work held back to the clock, so
// that it takes on the screen the time it takes on the machine. Keys go to
// the machine as a PC keyboard sends them; the screen is shown when it has
// changed, at most once a refresh; the speaker's changes go to the sound
// device.
//
// At a wait for a key with no time limit, while the speaker is silent and no
// key is on its way, nothing the person could see or hear depends on the
// timer: the host then sleeps until something happens, not tick by tick, and
// the machine takes the ticks that fell due meanwhile all at once, each at
// its own time, when it next runs. The run is the same either way.
//
// The keys the person types are typed as a key list's timed keys are
// headless: each at the machine time the host's clock showed as it came,
// handed to the machine at the same idle or poll point of work as a
// headless run would hand it (at a wait, at the wait's first idle that may
// run past its time; in work, at the first poll point that has reached
// it), and a wait ends at the next interrupt, never beyond it. So the run
// is the one a headless run of the same keys makes, frame for frame
// (--record-keys writes them down).
//
// The host keys (kHostChords: full screen, screenshot, WAV and GIF
// recordings, scaling, pause) never reach the program. Closing the window
// ends the run the orderly way (RunDriver::RequestEnd), and so does the
// loss of the display's connection, with exit code 1; the window is then
// gone, and nothing more is asked of SDL's video.
#pragma once

#include <SDL_events.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/keys/host_keyboard.h"
#include "frontend/keys/key_script.h"
#include "frontend/real_time/frame_pacer.h"
#include "frontend/real_time/key_sender.h"
#include "frontend/real_time/real_time.h"
#include "frontend/run/run_driver.h"
#include "frontend/sdl/audio_output.h"
#include "frontend/sdl/captures.h"
#include "frontend/sdl/window.h"
#include "frontend/sdl/x_connection.h"
#include "pc/host.h"

namespace kn::frontend::sdl {

// The host's monotonic clock in nanoseconds.
inline int64_t HostNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct WindowHostParts {
  Window& window;
  AudioOutput* audio;  // null: no sound; started with the first frame
  Captures& captures;
  // The --keys list, typed at the program's waits for a key and at its
  // times, beside what the person types.
  KeyScript script;
  const XConnectionWatch& connection;
  // When the driver's machine time now came, on the host's clock (the run
  // may have started before the window).
  int64_t start_ns;
};

class WindowHost : public RunHost {
 public:
  WindowHost(RunDriver& driver, WindowHostParts parts);

  hardware::MachineTime Idle(pc::Machine& machine, const pc::WaitInfo& wait,
                             bool key_wait_starts) override;
  void Work(pc::Machine& machine) override;

  // What the person must know that the screen does not say (a run-time
  // error's meaning, file and folder, which a program started from a menu
  // has no terminal to show), in the title bar from now on, after the
  // window's name.
  void ShowNotice(std::string notice);

 private:
  // Sleeps until host time `deadline_ns`, a key, or something the window
  // must do; returns early once keys have been sent.
  void Sleep(pc::Machine& machine, int64_t deadline_ns);
  // Waits in SDL's event wait until host time `wake_ns` at the latest (kNever:
  // until an event), then handles the events that came.
  void WaitForEvent(pc::Machine& machine, int64_t wake_ns);
  int64_t NextWakeNs(pc::Machine& machine, int64_t deadline_ns) const;
  void StayPaused(pc::Machine& machine);
  // What falls due with the host's clock: the keyboard's repeat, the
  // scripted keys, the next frame, the sound.
  void Tend(pc::Machine& machine);
  void PumpEvents(pc::Machine& machine);
  void HandleEvent(pc::Machine& machine, const SDL_Event& event);
  void HandleKey(pc::Machine& machine, SDL_Scancode scancode, bool down);
  void Act(pc::Machine& machine, HostAction action);
  // The next frame draws the whole window, even with the screen unchanged.
  void Redraw();
  // The recordings and the pause, asked for since the last idle.
  void RunDeferred(const pc::Machine& machine);
  void RepeatKeys();
  void PresentIfDue(pc::Machine& machine);
  void UpdateAudio(pc::Machine& machine);
  // Starts the sound: once the window shows, or at the first sound before.
  void StartSound();
  void ShowTitle();
  // Whether the display's connection is gone; the first time, asks the
  // driver for the end.
  bool DisplayLost();

  RunDriver& driver_;
  Window& window_;
  AudioOutput* audio_;
  Captures& captures_;
  KeyScript script_;
  const XConnectionWatch& connection_;
  bool display_lost_ = false;
  RealTimeClock clock_;
  FramePacer pacer_;
  HostKeyboard keyboard_;
  KeySender keys_;
  bool woken_ = false;  // an action waits for the next idle
  std::vector<HostAction> deferred_;
  bool paused_ = false;
  bool sound_started_ = false;
  std::string notice_;
  // The recordings and the pause asked for wait for machine time to reach
  // the host's time as they were asked for.
  hardware::MachineTime deferred_at_ = 0;
};

}  // namespace kn::frontend::sdl
