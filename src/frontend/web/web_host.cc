#include "frontend/web/web_host.h"

#include <algorithm>
#include <optional>

#include "frontend/run/key_wait.h"
#include "frontend/run/type_keys.h"
#include "frontend/web/dom_key_map.h"
#include "frontend/web/page_bridge.h"
#include "pc/machine.h"

namespace kn::frontend::web {
namespace {

using hardware::MachineTime;
using pc::Machine;

inline constexpr double kNsPerMs = 1e6;
// Work that runs ahead of the page's clock by less than a display frame
// goes on: each sleep hands the page's thread to the browser.
inline constexpr int64_t kWorkSlackNs = 16'000'000;

double MsBetween(int64_t from_ns, int64_t to_ns) {
  return static_cast<double>(std::max<int64_t>(to_ns - from_ns, 0)) / kNsPerMs;
}

// The rows of `lines` below `height`, from the first to the last; none
// when none is set.
RowBand BandOf(const hardware::ScanLines& lines, int height) {
  RowBand band;
  for (int y = 0; y < height; ++y) {
    if (!lines.test(static_cast<size_t>(y))) continue;
    if (band.bottom == 0) band.top = y;
    band.bottom = y + 1;
  }
  return band;
}

}  // namespace

WebHost::WebHost(RunDriver& driver)
    : driver_(driver),
      clock_(PageNowNs(), driver.machine().now()),
      keys_(driver, clock_, script_),
      pixels_(static_cast<size_t>(kMaxScreenWidth) * kMaxScreenHeight) {}

MachineTime WebHost::Idle(Machine& machine, const pc::WaitInfo& wait, bool key_wait_starts) {
  keys_.ClearSent();
  TakeInput();
  HoldWhilePaused(machine);
  RepeatKeys();
  // The page hears of a wait for a key with the settled screen on show.
  PresentIfDue(machine, key_wait_starts);
  if (key_wait_starts) PageKeyWait();
  HandOverSpeaker(machine);
  if (IsFirstLook(wait)) {
    // Nothing to wait for.
  } else if (TicksCanWait(machine, wait, driver_.key_wait()) &&
             script_.next_due() == hardware::kNever) {
    // Nothing to see or hear depends on the ticks: asleep until something
    // happens, and the ticks come all at once then, as in the window.
    keys_.CatchUpTo(hardware::kNever);  // the page's clock as it is, meanwhile
    Sleep(machine, hardware::kNever);
    keys_.CatchUpTo(clock_.CatchUp(PageNowNs(), machine.now()));
  } else {
    Sleep(machine, wait.next_event);
  }
  return TypeKeysUntil(driver_, script_, keys_.MachineAt(PageNowNs())).until;
}

// The input, the screen and the speaker as at a wait; then, once the work is
// a frame's time ahead of the page's clock and no end is on its way, asleep
// until the clock has caught up.
void WebHost::Work(Machine& machine) {
  keys_.ClearSent();
  TakeInput();
  HoldWhilePaused(machine);
  RepeatKeys();
  TypeKeysReached(driver_, script_);
  PresentIfDue(machine, false);
  HandOverSpeaker(machine);
  int64_t due = clock_.HostAt(machine.now());
  if (due - PageNowNs() < kWorkSlackNs) return;
  for (int64_t now = PageNowNs(); now < due; now = PageNowNs()) {
    if (driver_.EndRequested()) return;
    double wait_ms = MsBetween(now, due);
    if (std::optional<int64_t> frame = pacer_.NextPresentNs(ScreenChanged(machine))) {
      wait_ms = std::min(wait_ms, MsBetween(now, *frame));
    }
    PageSleep(wait_ms, hardware::ClocksToSeconds(machine.now()));
    TakeInput();
    HoldWhilePaused(machine);
    RepeatKeys();
    TypeKeysReached(driver_, script_);
    PresentIfDue(machine, false);
  }
}

void WebHost::Sleep(Machine& machine, MachineTime next_event) {
  for (;;) {
    driver_.ThrowIfEndRequested();
    int64_t now = PageNowNs();
    // A key sent, or one whose time has come, is an interrupt due now.
    if (keys_.sent() || clock_.HostAt(script_.next_due()) <= now) return;
    double wait_ms = kMaxSleepMs;
    if (next_event != hardware::kNever) {
      int64_t deadline = clock_.HostAt(next_event);
      if (now >= deadline) return;
      wait_ms = std::min(wait_ms, MsBetween(now, deadline));
    }
    if (std::optional<int64_t> frame = pacer_.NextPresentNs(ScreenChanged(machine))) {
      wait_ms = std::min(wait_ms, MsBetween(now, *frame));
    }
    if (std::optional<int64_t> repeat = keyboard_.next_repeat_ns()) {
      wait_ms = std::min(wait_ms, MsBetween(now, *repeat));
    }
    PageSleep(wait_ms, hardware::ClocksToSeconds(machine.now()));
    TakeInput();
    HoldWhilePaused(machine);
    RepeatKeys();
    PresentIfDue(machine, false);
  }
}

// Machine time stands at the page's clock as the pause begins (ahead of it
// in work, which keeps its lead) and goes on from there as it ends. The
// keys held come up before time stands still; what is pressed meanwhile is
// the page's (it sends none), which the program never hears.
void WebHost::HoldWhilePaused(Machine& machine) {
  if (!PagePaused()) return;
  const int64_t paused_ns = PageNowNs();
  const MachineTime stands_at = clock_.MachineAt(paused_ns);
  for (const PcKey* key : keyboard_.keys_down()) {
    keys_.Send(paused_ns, *key, KeyMotion::kUp, keyboard_.Release(*key));
  }
  PresentIfDue(machine, true);
  HandOverSpeaker(machine);
  PagePauseChanged(true, hardware::ClocksToSeconds(stands_at));
  // An end asked for meanwhile (new pictures) goes on to the program's exit.
  while (PagePaused() && !driver_.EndRequested()) {
    PageSleep(kMaxSleepMs, hardware::ClocksToSeconds(stands_at));
    TakeInput();
    PresentIfDue(machine, false);
  }
  clock_.Restart(PageNowNs(), stands_at);
  PagePauseChanged(false, hardware::ClocksToSeconds(stands_at));
}

void WebHost::TakeInput() {
  while (std::optional<PageInput> input = PageNextInput()) {
    const int64_t now = PageNowNs();
    switch (input->kind) {
      case PageInput::Kind::kKeyDown:
        if (const PcKey* key = PcKeyOf(input->code)) {
          keys_.Send(now, *key, KeyMotion::kDown, keyboard_.Press(*key, now));
        }
        break;
      case PageInput::Kind::kKeyUp:
        if (const PcKey* key = PcKeyOf(input->code)) {
          keys_.Send(now, *key, KeyMotion::kUp, keyboard_.Release(*key));
        }
        break;
      case PageInput::Kind::kReleaseAll:
        for (const PcKey* key : keyboard_.keys_down()) {
          keys_.Send(now, *key, KeyMotion::kUp, keyboard_.Release(*key));
        }
        break;
      case PageInput::Kind::kStop:
        driver_.RequestEnd(kEndedFromPageCode);
        break;
    }
  }
}

void WebHost::RepeatKeys() {
  keys_.Repeat(PageNowNs(), keyboard_);
}

bool WebHost::ScreenChanged(const Machine& machine) const {
  return changes_.Pending(machine);
}

void WebHost::PresentIfDue(Machine& machine, bool now) {
  int64_t at = PageNowNs();
  if (!now && !pacer_.ShouldPresent(ScreenChanged(machine), at)) return;
  ScreenSize size = ScreenSizeOf(machine.vga());
  // Only the rows that changed are drawn again, here and on the page.
  const hardware::ScanLines lines = changes_.Take(machine);
  RenderPixels(machine, pixels_, kRgbaLayout, lines);
  PagePresent(std::span<const Rgba>(pixels_).first(static_cast<size_t>(size.pixels())), size,
              BandOf(lines, size.height));
  pacer_.Presented(at);
}

void WebHost::HandOverSpeaker(Machine& machine) {
  const auto& timeline = machine.speaker().timeline();
  if (speaker_handed_over_ == timeline.size()) return;
  double now_s = hardware::ClocksToSeconds(clock_.Advance(PageNowNs(), machine.now()));
  for (; speaker_handed_over_ < timeline.size(); ++speaker_handed_over_) {
    const hardware::SpeakerEvent& event = timeline[speaker_handed_over_];
    PageSpeaker(now_s, hardware::ClocksToSeconds(event.time),
                event.state.sounding() ? event.state.frequency_hz() : 0.0);
  }
}

}  // namespace kn::frontend::web
