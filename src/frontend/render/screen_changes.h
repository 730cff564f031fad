// What one viewer of the screen (the window, a GIF) has to draw again: the
// scan lines that changed since it last looked, from the VGA's change
// record; every line at the first look, and whenever the screen's mode or
// the place where it starts in video memory has moved.
#pragma once

#include <cstdint>

#include "hardware/vga.h"
#include "pc/machine.h"

namespace kn::frontend {

class ScreenChanges {
 public:
  // The lines to draw now; the next call counts from here.
  hardware::ScanLines Take(const pc::Machine& machine);
  // Whether Take would give any line now.
  bool Pending(const pc::Machine& machine) const;

 private:
  bool Moved(const pc::Machine& machine) const;

  bool looked_ = false;
  uint64_t generation_ = 0;
  hardware::DisplayMode mode_ = hardware::DisplayMode::kText80x25;
  uint16_t start_ = 0;
};

}  // namespace kn::frontend
