// What the script's phases use: the machine, the parts of the console
// services and the picture loader, all living for the whole run.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/runtime_timing.h"
#include "errors/runtime_error.h"
#include "pc/machine.h"
#include "pictures/picture_loader.h"

namespace kn::presentation {

// The script's code segments, one a phase. Every call of the script that
// can raise a run-time error carries its own address, segment and offset,
// in its phase's tables: the address the error report prints, which a
// user may have looked up. The offsets are those the program has always
// printed (once the lines of the calls); they are numbers now, so that
// they stay where they are whatever happens to the source around them.
inline constexpr uint16_t kTitleSegment = 0x1000;
inline constexpr uint16_t kPageSegment = 0x1100;
inline constexpr uint16_t kGrapeSegment = 0x1200;

struct Script {
  Script(pc::Machine& pc, console::Console& console, pictures::PictureLoader& loader)
      : machine(pc),
        screen(console.screen()),
        keys(console.keys()),
        tone(console.tone()),
        end(console.end()),
        pictures(loader),
        observer(console.observer()) {}

  pc::Machine& machine;
  console::Screen& screen;
  console::Keys& keys;
  console::SoundDriver& tone;
  console::RunEnd& end;
  pictures::PictureLoader& pictures;
  console::RunObserver* observer;  // may be null
};

// A picture load as the script makes it: the data segment named as the
// load segment, then the file loaded into the array the picture table
// gives it. `where` is the script's call. The observer hears of its start
// and of its end.
void LoadPicture(const Script& script, std::string_view file, errors::CallSite where);

}  // namespace kn::presentation
