// What the script's phases use: the machine, the parts of the console
// services and the picture loader, all living for the whole run.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/runtime_timing.h"
#include "errors/source_location.h"
#include "pc/machine.h"
#include "pictures/picture_loader.h"

namespace kn::presentation {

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
void LoadPicture(const Script& script, std::string_view file, SourceLocation where);

}  // namespace kn::presentation
