#include "frontend/sdl/window_host.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "frontend/run/exit_codes.h"
#include "frontend/run/messages.h"
#include "frontend/run/type_keys.h"
#include "frontend/sdl/scancode_map.h"
#include "pc/machine.h"

namespace kn::frontend::sdl {
namespace {

using hardware::MachineTime;
using pc::Machine;

inline constexpr int64_t kNsPerMs = 1'000'000;
inline constexpr int kWindowClosedCode = 0;
// ASCII: SDL sets an X window's title through the C locale, which takes no other.
inline constexpr char kTitleSeparator[] = " - ";
// Work ahead of the clock by less than this goes on at once: the next poll
// point comes within a fraction of a millisecond of machine time.
inline constexpr int64_t kWorkSlackNs = kNsPerMs;

}  // namespace

WindowHost::WindowHost(RunDriver& driver, WindowHostParts parts)
    : driver_(driver),
      window_(parts.window),
      audio_(parts.audio),
      captures_(parts.captures),
      script_(std::move(parts.script)),
      connection_(parts.connection),
      clock_(parts.start_ns, driver.machine().now()),
      pacer_(parts.window.refresh_ns()),
      keys_(driver, clock_, script_) {
  ShowTitle();
}

// The wait goes on to the next interrupt (or, at a first look, not at all),
// as headless, once the host's clock has come to it or a key has come.
MachineTime WindowHost::Idle(Machine& machine, const pc::WaitInfo& wait, bool key_wait_starts) {
  keys_.ClearSent();
  woken_ = false;
  RunDeferred(machine);
  if (key_wait_starts) script_.StartKeyWait(wait);
  PumpEvents(machine);
  RepeatKeys();
  PresentIfDue(machine);
  UpdateAudio(machine);
  if (paused_) StayPaused(machine);
  if (IsFirstLook(wait)) return TypeKeysUntil(driver_, script_, wait.now).until;
  if (!keys_.catching_up()) {
    // A host that stood still (suspended, stopped in a debugger) drops the
    // time it lost from its clock.
    clock_.Advance(HostNowNs(), machine.now());
  }
  if (TicksCanWait(machine, wait, driver_.key_wait()) && script_.next_due() == hardware::kNever &&
      deferred_.empty()) {
    keys_.CatchUpTo(hardware::kNever);  // the host's clock as it is, meanwhile
    Sleep(machine, kNeverNs);
    keys_.CatchUpTo(clock_.CatchUp(HostNowNs(), machine.now()));
  } else {
    Sleep(machine, clock_.HostAt(wait.next_event));
  }
  return TypeKeysUntil(driver_, script_, machine.NextEventTime()).until;
}

// The keys, the screen and the sound as at a wait; then, unless an end is on
// its way (the program runs on to its next wait, where it ends), asleep
// until the host's clock has caught up with the work. The host's own
// actions wait for the next wait, as they wait for the next idle.
void WindowHost::Work(Machine& machine) {
  keys_.ClearSent();
  // Until the window shows, there is nothing to hear from it.
  if (window_.shown()) PumpEvents(machine);
  Tend(machine);
  const int64_t due = clock_.HostAt(machine.now());
  while (HostNowNs() + kWorkSlackNs < due && !driver_.EndRequested()) {
    WaitForEvent(machine, NextWakeNs(machine, due));
    Tend(machine);
  }
}

int64_t WindowHost::NextWakeNs(Machine& machine, int64_t deadline_ns) const {
  int64_t wake = deadline_ns;
  if (std::optional<int64_t> frame = pacer_.NextPresentNs(window_.ScreenChanged(machine))) {
    wake = std::min(wake, *frame);
  }
  if (paused_) return wake;
  if (std::optional<int64_t> repeat = keyboard_.next_repeat_ns()) wake = std::min(wake, *repeat);
  wake = std::min(wake, clock_.HostAt(script_.next_due()));
  if (audio_ != nullptr) {
    if (std::optional<int64_t> audio = audio_->next_update_ns()) wake = std::min(wake, *audio);
  }
  return wake;
}

void WindowHost::WaitForEvent(Machine& machine, int64_t wake_ns) {
  if (DisplayLost()) return;
  SDL_Event event;
  int64_t now = HostNowNs();
  if (wake_ns == kNeverNs) {
    // Until something happens: a key, the window, a stop signal, the
    // display's loss.
    if (SDL_WaitEvent(&event) != 0) HandleEvent(machine, event);
  } else if (wake_ns > now) {
    // Whole milliseconds, rounded up: waking early would only sleep again.
    int timeout_ms = static_cast<int>(std::min<int64_t>((wake_ns - now + kNsPerMs - 1) / kNsPerMs,
                                                        std::numeric_limits<int>::max()));
    if (SDL_WaitEventTimeout(&event, timeout_ms) != 0) HandleEvent(machine, event);
  }
  PumpEvents(machine);
}

void WindowHost::Sleep(Machine& machine, int64_t deadline_ns) {
  for (;;) {
    driver_.ThrowIfEndRequested();
    // A key typed, or one whose time has come, is an interrupt due now; an
    // action waits for machine time to catch up first.
    const int64_t now = HostNowNs();
    if (keys_.sent() || woken_ || now >= deadline_ns || clock_.HostAt(script_.next_due()) <= now) {
      return;
    }
    WaitForEvent(machine, NextWakeNs(machine, deadline_ns));
    Tend(machine);
  }
}

void WindowHost::StayPaused(Machine& machine) {
  if (audio_ != nullptr) audio_->Suspend();
  // The keys held come up before time stands still.
  keys_.Send(HostNowNs(), keyboard_.ReleaseAll());
  ShowTitle();
  while (paused_) {
    driver_.ThrowIfEndRequested();
    WaitForEvent(machine, NextWakeNs(machine, kNeverNs));
    // Machine time stands still: what the keys ask for is done at once.
    RunDeferred(machine);
    PresentIfDue(machine);
  }
  // What was pressed during the pause was the host's; the program never saw it.
  keyboard_.ReleaseAll();
  clock_.Restart(HostNowNs(), machine.now());
  ShowTitle();
}

void WindowHost::Tend(Machine& machine) {
  RepeatKeys();
  TypeKeysReached(driver_, script_);
  PresentIfDue(machine);
  UpdateAudio(machine);
}

void WindowHost::PumpEvents(Machine& machine) {
  if (DisplayLost()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(machine, event);
  DisplayLost();
}

bool WindowHost::DisplayLost() {
  if (!display_lost_ && connection_.lost()) {
    display_lost_ = true;
    driver_.RequestEnd(kExitFailure, connection_.LossMessage());
  }
  return display_lost_;
}

void WindowHost::HandleEvent(Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      driver_.RequestEnd(kWindowClosedCode);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          driver_.RequestEnd(kWindowClosedCode);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          // The keys held go up: the window hears no more of them. (Those
          // pressed during a pause the program never heard go down.)
          KeyOutcome released = keyboard_.ReleaseAll();
          if (!paused_) keys_.Send(HostNowNs(), released);
          break;
        }
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          Redraw();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      Redraw();
      break;
    case SDL_KEYDOWN:
      // SDL's own repeat is not a PC keyboard's.
      if (event.key.repeat == 0) HandleKey(machine, event.key.keysym.scancode, true);
      break;
    case SDL_KEYUP:
      HandleKey(machine, event.key.keysym.scancode, false);
      break;
    default:
      break;  // SDL_USEREVENT: a stop signal, which the sleep looks at next
  }
}

void WindowHost::HandleKey(Machine& machine, SDL_Scancode scancode, bool down) {
  const PcKey* key = PcKeyOf(scancode);
  if (key == nullptr) return;
  int64_t now = HostNowNs();
  KeyOutcome outcome = down ? keyboard_.Press(*key, now) : keyboard_.Release(*key, now);
  // While paused the program hears nothing.
  if (!paused_) keys_.Send(now, outcome);
  if (outcome.action) Act(machine, *outcome.action);
}

void WindowHost::Act(Machine& machine, HostAction action) {
  switch (action) {
    case HostAction::kFullscreen:
      window_.ToggleFullscreen();
      Redraw();
      break;
    case HostAction::kScreenshot:
      captures_.SaveShot(machine);
      break;
    case HostAction::kRecordSound:
    case HostAction::kRecordVideo:
    case HostAction::kPause:
      // At the machine's next idle once its time has caught up with the
      // host's (after a sleep through ticks it may stand well behind).
      deferred_.push_back(action);
      // While paused machine time stands still: at once.
      deferred_at_ = paused_ ? machine.now() : keys_.MachineAt(HostNowNs());
      woken_ = true;
      break;
    case HostAction::kScaling:
      window_.ToggleScaling();
      Redraw();
      PrintMessage(std::string("scaling: ") +
                   (window_.scaling() == Scaling::kFit ? "fit" : "integer"));
      break;
  }
}

void WindowHost::Redraw() {
  window_.Invalidate();
  pacer_.Invalidate();
}

void WindowHost::RunDeferred(const Machine& machine) {
  if (deferred_.empty() || machine.now() < deferred_at_) return;
  for (HostAction action : deferred_) {
    if (action == HostAction::kRecordSound) captures_.ToggleSound(machine);
    if (action == HostAction::kRecordVideo) captures_.ToggleVideo(machine);
    if (action == HostAction::kPause) paused_ = !paused_;
  }
  deferred_.clear();
  ShowTitle();
}

void WindowHost::RepeatKeys() {
  if (!paused_) keys_.Repeat(HostNowNs(), keyboard_);
}

void WindowHost::PresentIfDue(Machine& machine) {
  if (DisplayLost()) return;
  int64_t now = HostNowNs();
  if (!pacer_.ShouldPresent(window_.ScreenChanged(machine), now)) return;
  if (!window_.Present(machine, pacer_.ShowsBlank(now))) {
    pacer_.Held(now);
    return;
  }
  pacer_.Presented(now);
}

void WindowHost::UpdateAudio(Machine& machine) {
  if (audio_ == nullptr || paused_) return;
  if (!sound_started_) {
    if (!window_.shown() && !machine.speaker().state().sounding()) return;
    StartSound();
    if (audio_ == nullptr) return;
  }
  int64_t now = HostNowNs();
  audio_->Update(machine.speaker(), clock_.MachineAt(now), now);
}

void WindowHost::StartSound() {
  sound_started_ = true;
  std::string why_not;
  if (audio_->Start(why_not)) return;
  PrintMessage("no sound device (" + why_not + "); the run goes on silent");
  audio_ = nullptr;
}

void WindowHost::ShowNotice(std::string notice) {
  // ASCII, as the title must be: a folder's other letters become '?'.
  for (char& c : notice) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  notice_ = std::move(notice);
  ShowTitle();
}

void WindowHost::ShowTitle() {
  std::string state;
  if (paused_) state = "paused";
  if (captures_.recording_sound() || captures_.recording_video()) {
    if (!state.empty()) state += ", ";
    state += "recording";
    if (captures_.recording_sound()) state += " WAV";
    if (captures_.recording_sound() && captures_.recording_video()) state += " and";
    if (captures_.recording_video()) state += " GIF";
  }
  std::string title = kWindowTitle;
  if (!notice_.empty()) title += kTitleSeparator + notice_;
  if (!state.empty()) title += kTitleSeparator + state;
  title += kTitleSeparator + HostKeysTitle();
  if (!DisplayLost()) window_.SetTitle(title);
}

}  // namespace kn::frontend::sdl
