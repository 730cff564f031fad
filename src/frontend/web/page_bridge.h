// What the host asks of the web page, and what the page hands back: the
// JavaScript side of the run (page/host.js) behind plain C++ calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "frontend/render/render.h"
#include "frontend/web/screen_text.h"

namespace kn::frontend::web {

// The page's clock (performance.now()), in nanoseconds.
int64_t PageNowNs();

// Yields to the browser until `ms` have passed or the page has input for the
// run, whichever comes first. The run's stack is put aside meanwhile
// (Asyncify), so the page stays responsive and the thread idles. The run
// stands at machine second `machine_s`.
void PageSleep(double ms, double machine_s);

// The page asks the run to stand still: its pause, or the tab hidden.
bool PagePaused();
// The run is held, or goes on again, at machine second `machine_s`.
void PagePauseChanged(bool paused, double machine_s);

// Input the page has gathered for the run, oldest first.
struct PageInput {
  enum class Kind : uint8_t {
    kKeyDown,  // `code` is the KeyboardEvent.code of the key
    kKeyUp,
    kReleaseAll,  // the screen lost the keyboard
    kStop,        // the person ends the run (new pictures, leaving the page)
  };
  Kind kind;
  std::string code;
};
std::optional<PageInput> PageNextInput();

// The rows [top, bottom) of a frame: those that changed since the last.
struct RowBand {
  int top = 0;
  int bottom = 0;
};

// The screen as `size.pixels()` RGBA pixels, row by row, of which only the
// rows of `changed` differ from the frame before (all of them, in a frame
// of another size).
void PagePresent(std::span<const Rgba> pixels, ScreenSize size, RowBand changed);

// The program has started to wait for a key; the screen shown is settled.
void PageKeyWait();

// The speaker changes at machine second `at_s`, to a tone of `hz` (0: quiet);
// machine second `now_s` is the present moment on the page.
void PageSpeaker(double now_s, double at_s, double hz);

// The program reports run-time error `number` at `address` ("SSSS:OOOO"),
// printing `report`.
void PageRuntimeError(int number, const std::string& address, const std::string& report);

// What the screen says, once it is settled.
void PageScreenText(const ScreenTextView& view);

}  // namespace kn::frontend::web
